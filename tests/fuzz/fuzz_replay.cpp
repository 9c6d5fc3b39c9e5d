// Arbitrary bytes as a dropped replay file: opened, then played frame by frame
// to its end. Never a crash, never a hang; a refused file starts no playback.
#include "FuzzSupport.h"
#include "core/InputState.h"

namespace {

constexpr int kMaxFrames = 1 << 20;
std::filesystem::path path;

void SetUpOnce() {
    if (theInput != nullptr) return;
    fuzz::StartHeadlessOnce();
    path = fuzz::MakeScratch("replay") / "dropped.rpy";
    theInput = new InputState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::WriteInput(path, data, size);

    theInput->Reset();
    if (theInput->OpenReplay(path.c_str())) {
        if (!theInput->playingBack) std::abort();
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            int before = theInput->FrameNumber();
            theInput->Update();
            if (theInput->FrameNumber() == before) break;  // end of the records
        }
        if (theInput->PlaybackEndingOneSeen() > 1) std::abort();
        if (theInput->CloseReplay() != 1) std::abort();
    } else if (theInput->playingBack) {
        std::abort();
    }
    return 0;
}
