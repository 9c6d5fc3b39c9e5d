// The services of a program with a window on a desktop: the font lookup is
// fontconfig's choice for a pattern.
#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "platform/posix/PosixServices.h"

namespace {

class DesktopServices final : public PosixServices {
public:
    DesktopServices() : PosixServices([](const char* name) -> const char* { return std::getenv(name); }) {}

    // The path comes back empty when fontconfig cannot start, the pattern does not parse or the
    // match names no file.
    std::string FindFontFile(const char* pattern) const override {
        std::string path;
        if (!FcInit()) return path;
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        if (!pat) return path;
        // FcFontMatch needs both substitutions made first: the configuration's rules, then default
        // values for what the pattern still leaves open.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        if (match) {
            FcChar8* file = nullptr;
            // The string belongs to match, so it is copied into path before match is destroyed.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
                path = reinterpret_cast<const char*>(file);
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
        return path;
    }
};

}  // namespace

std::unique_ptr<OsServices> MakeWindowServices() { return std::make_unique<DesktopServices>(); }
