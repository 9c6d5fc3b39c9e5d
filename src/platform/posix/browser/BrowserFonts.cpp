// In the browser the data package brings the two faces, cut down to the
// glyphs of the game's texts (tools/web/subset-font.py); the page's data
// package puts them here (tools/web/build.sh).
#include <cstring>

#include "platform/posix/PosixServices.h"

std::string FindSystemFontFile(const char* pattern) {
    return std::strcmp(pattern, kLatinFontPattern) == 0 ? "/data/font/sans-latin.ttf" : "/data/font/sans-ja.ttf";
}
