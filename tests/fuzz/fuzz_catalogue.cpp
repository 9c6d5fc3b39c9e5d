// Arbitrary bytes as a compiled catalogue "dat\xx\zelm.mo": never a crash or
// a read past the bytes; a catalogue taken gives its translations through Tr,
// and one refused leaves the game in Japanese.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/Language.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"

namespace {

std::filesystem::path scratch;

void SetUpOnce() {
    if (!scratch.empty()) return;
    fuzz::StartHeadlessOnce();
    scratch = fuzz::MakeScratch("catalogue");
    std::filesystem::create_directories(scratch / "dat" / "xx");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::InFolder inScratch(scratch);
    fuzz::WriteInput("dat/xx/zelm.mo", data, size);

    std::vector<std::pair<std::string, std::string>> pairs;
    const bool read = ReadMoCatalogue(std::string(reinterpret_cast<const char*>(data), size), &pairs);
    const std::string spoken = SetLanguage("xx");
    if (spoken != (read ? "xx" : "ja")) std::abort();
    for (const auto& [japanese, translated] : pairs) {
        if (japanese.empty()) std::abort();  // the header entry is left out
        // The first of two equal texts counts, so only a text seen once can be compared.
        int seen = 0;
        for (const auto& other : pairs) seen += other.first == japanese;
        if (seen == 1 && !translated.empty() && Tr(japanese.c_str()) != Utf8ToCp932(translated)) std::abort();
    }
    SetLanguage("ja");
    return 0;
}
