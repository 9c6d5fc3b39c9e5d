// The services of the game in a browser tab: the data package brings the two
// faces, cut down to the glyphs of the game's texts (tools/web/subset-font.py);
// the page's data package puts them here (tools/web/build.sh).
#include <cstdlib>
#include <cstring>

#include "platform/posix/PosixServices.h"

namespace {

class BrowserServices final : public PosixServices {
public:
    BrowserServices() : PosixServices([](const char* name) -> const char* { return std::getenv(name); }) {}

    std::string FindFontFile(const char* pattern) const override {
        return std::strcmp(pattern, kLatinFontPattern) == 0 ? "/data/font/sans-latin.ttf" : "/data/font/sans-ja.ttf";
    }
};

}  // namespace

std::unique_ptr<OsServices> MakeWindowServices() { return std::make_unique<BrowserServices>(); }
