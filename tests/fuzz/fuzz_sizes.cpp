// Arbitrary bytes as the data build's table of picture sizes "grp/sizes.txt",
// read as a headless run reads it: never a crash or undefined behaviour, every
// picture loads with a size no picture header could exceed, and a sheet cut
// into cells is taken only when its cells fit.
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "FuzzSupport.h"
#include "objects/Obj_Vanish.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"

namespace {

// The largest side stb's picture reader takes.
constexpr int kMaxSide = 1 << 24;

// Names the seed's table gives and one it does not.
const char* const kPictures[] = {"grp\\block00.dat", "grp\\back_title.dat", "grp\\en\\back_title.dat",
                                 "grp\\number_l.dat", "grp\\not_in_the_table.dat"};

std::filesystem::path scratch;

void ReadTable() {
    HeadlessPlatform backend;  // and a new thread: the table is read once per thread
    PlatformInit();
    for (const char* name : kPictures) {
        const int image = LoadImageFile(name);
        if (image == -1) std::abort();  // with a table, no picture file is opened
        int w = -1, h = -1;
        if (GetImageSize(image, &w, &h) != 0 || w < 0 || h < 0 || w > kMaxSide || h > kMaxSide) std::abort();
        // As the vanish particles draw, at their largest scale.
        DrawImageScaledCentered(CurrentPlatform(), 320, 240, 3.0, image, 1);
        int cells[4];
        if (w >= 2 && h >= 2 &&
            (LoadImageDivided(name, 4, 2, 2, w / 2, h / 2, cells) != 0 ||
             LoadImageDivided(name, 4, 2, 2, w / 2 + 1, h / 2 + 1, cells) != -1))
            std::abort();
    }
    PlatformEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (scratch.empty()) {
        fuzz::StartHeadlessOnce();
        scratch = fuzz::MakeScratch("sizes");
        std::filesystem::create_directories(scratch / "grp");
    }
    fuzz::InFolder inScratch(scratch);
    fuzz::WriteInput("grp/sizes.txt", data, size);
    std::thread reader(ReadTable);
    reader.join();
    return 0;
}
