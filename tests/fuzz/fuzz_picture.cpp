// Arbitrary bytes as a picture file, measured as a headless run measures it
// (from the header alone, whatever the file's name): never a crash, a read
// past the bytes or undefined behaviour; a picture measured has a size, and
// its cells can be cut from it.
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "FuzzSupport.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"

namespace {

// The largest side stb's picture reader takes.
constexpr int kMaxSide = 1 << 24;

std::filesystem::path scratch;

void Measure() {
    HeadlessPlatform backend;  // and a new thread: sizes are kept once per thread
    PlatformInit();
    const int image = LoadImageFile("grp\\picture.dat");
    int w = 0, h = 0;
    const int cut = image == -1 ? 0 : GetImageSize(image, &w, &h);
    if (cut != 0 || (image != -1 && (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide))) std::abort();
    int cells[4];
    if (w >= 2 && h >= 2 && LoadImageDivided("grp\\picture.dat", 4, 2, 2, w / 2, h / 2, cells) != 0) std::abort();
    PlatformEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    if (scratch.empty()) {
        fuzz::StartHeadlessOnce();
        scratch = fuzz::MakeScratch("picture");
        std::filesystem::create_directories(scratch / "grp");  // no size table: the header is read
    }
    fuzz::InFolder inScratch(scratch);
    fuzz::WriteInput("grp/picture.dat", data, size);
    std::thread measure(Measure);
    measure.join();
    return 0;
}
