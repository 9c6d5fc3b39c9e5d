// Arbitrary bytes as a picture file, measured as a headless run measures it
// (from the header alone, whatever the file's name): never a crash, a read
// past the bytes or undefined behaviour, and a picture measured is the size
// that decoding it whole gives.
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "FuzzSupport.h"
#include "platform/Headless.h"
#include "platform/Platform.h"

// The whole decoder, to compare with what the header said.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace {

std::filesystem::path scratch;
const uint8_t* bytes = nullptr;
size_t length = 0;

void Measure() {
    headless::ThreadBackend backend;  // and a new thread: sizes are kept once per thread
    PlatformInit();
    const int image = LoadImageFile("grp\\picture.dat");
    int w = 0, h = 0;
    const int cut = image == -1 ? 0 : GetImageSize(image, &w, &h);
    if (cut != 0 || (image != -1 && (w <= 0 || h <= 0))) std::abort();
    int cells[4];
    if (w >= 2 && h >= 2 && LoadImageDivided("grp\\picture.dat", 4, 2, 2, w / 2, h / 2, cells) != 0) std::abort();
    PlatformEnd();
    // Decoded whole, where that stays small: the same size, or no picture at
    // all. Not a JPEG: stb's decoder meets the tables after the frame header
    // too, which the header read never does (and Debian's stb overruns them).
    const int len = static_cast<int>(length);
    const bool jpeg = length > 0 && bytes[0] == 0xFF;
    if (image != -1 && !jpeg && static_cast<long long>(w) * h <= (1 << 20)) {
        int dw = 0, dh = 0, channels = 0;
        if (stbi_uc* pixels = stbi_load_from_memory(bytes, len, &dw, &dh, &channels, 0)) {
            stbi_image_free(pixels);
            if (dw != w || dh != h) std::abort();
        }
    }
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
    bytes = data;
    length = size;
    std::thread measure(Measure);
    measure.join();
    return 0;
}
