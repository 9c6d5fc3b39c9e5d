#include "core/Globals.h"

#include <cstring>
#include <string>

#include "platform/Language.h"
#include "platform/Platform.h"

int fatalError = 0;
char fatalErrorMessage[kFatalMessageSize] = {};
int debugMode = 0;
int useMidi = 0;

namespace {

// Copies at most size - 1 bytes, never leaving half of a double-byte
// character at the end.
void CopyCp932(char* dst, size_t size, const char* src) {
    size_t n = 0;
    while (src[n] != '\0') {
        unsigned char c = static_cast<unsigned char>(src[n]);
        bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
        size_t width = lead && src[n + 1] != '\0' ? 2 : 1;
        if (n + width > size - 1) break;
        n += width;
    }
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, size - n);
}

// The buffer holds the default text from the very start, before main runs.
struct DefaultMessage {
    DefaultMessage() { ResetGlobals(); }
} defaultMessage;

}  // namespace

void RaiseFatalError(const char* cp932Message) {
    CopyCp932(fatalErrorMessage, sizeof fatalErrorMessage, cp932Message ? cp932Message : "");
    fatalError = 1;
}

void ResetGlobals() {
    // TRANSLATORS: shown in red at the top left before the game ends; fits in 640 pixels
    const std::string text = Tr("エラーが発生しました（なにかキーを押してください）");
    fatalError = 0;
    debugMode = 0;
    useMidi = 0;
    CopyCp932(fatalErrorMessage, sizeof fatalErrorMessage, text.c_str());
}
