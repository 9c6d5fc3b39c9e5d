// Arbitrary bytes as an animation script, played for many frames: never a crash, never a hang.
#include "FuzzSupport.h"
#include "core/ResourceCache.h"
#include "scenes/Animation.h"

namespace {

constexpr int kMaxFrames = 3000;

std::filesystem::path scratch;
ResourceCache* cache = nullptr;  // the fuzzer's one run: pictures loaded by the script

void SetUpOnce() {
    if (!scratch.empty()) return;
    fuzz::StartHeadlessOnce();
    scratch = fuzz::MakeScratch("anim");
    std::filesystem::create_directory(scratch / "dat");
    std::filesystem::create_directory(scratch / "grp");
    cache = new ResourceCache(CurrentPlatform());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::InFolder inScratch(scratch);
    fuzz::WriteInput("dat/fuzz.dat", data, size);

    Animation animation(CurrentPlatform(), cache);
    if (animation.Open("dat\\fuzz.dat") != 1) std::abort();
    for (int frame = 0; frame < kMaxFrames && animation.Frame(CurrentPlatform()); ++frame) {
    }
    return 0;
}
