#include "core/FatalError.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Files.h"
#include "platform/Language.h"

namespace {

void CopyCp932(char* dst, size_t size, const char* src) {
    std::string text(src);
    CutCp932(&text, size - 1);
    std::fill_n(dst, size, '\0');
    std::copy(text.begin(), text.end(), dst);
}

}  // namespace

FatalError::FatalError(const Language& language) {
    // TRANSLATORS: shown in red at the top left before the game ends; fits in 640 pixels
    const std::string text = language.Tr("エラーが発生しました（なにかキーを押してください）");
    CopyCp932(message, sizeof message, text.c_str());
}

void FatalError::Raise(const char* cp932Message) {
    CopyCp932(message, sizeof message, cp932Message ? cp932Message : "");
    raised = 1;
}
