// Arbitrary bytes as an animation script, played for many frames: never a crash, never a hang.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ResourceCache.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "scenes/Animation.h"

namespace {

constexpr int kMaxFrames = 3000;

// The engine reads game paths relative to the working directory; libFuzzer keeps its corpus
// relative to its own, so each run steps into a scratch folder and back.
std::filesystem::path scratch;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    SelectBackend(Backend::Headless);
    headless::Reset();
    headless::SetLoggingEnabled(false);
    PlatformInit();
    char pattern[] = "/tmp/zelm-fuzz-anim-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    scratch = pattern;
    std::filesystem::create_directory(scratch / "dat");
    std::filesystem::create_directory(scratch / "grp");
    theCache = new ResourceCache();
    theSaveData = new SaveData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(scratch);
    std::FILE* f = std::fopen("dat/fuzz.dat", "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    Animation animation;
    if (animation.Open("dat\\fuzz.dat") != 1) std::abort();
    for (int frame = 0; frame < kMaxFrames && animation.Frame(); ++frame) {
    }
    std::filesystem::current_path(home);
    return 0;
}
