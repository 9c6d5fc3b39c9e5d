// Arbitrary bytes as a dropped replay file: opened, then played frame by frame
// to its end. Never a crash, never a hang; a refused file starts no playback.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/InputState.h"
#include "platform/Headless.h"
#include "platform/Platform.h"

namespace {

constexpr int kMaxFrames = 1 << 20;
std::string path;

void SetUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    SelectBackend(Backend::Headless);
    headless::Reset();
    headless::SetLoggingEnabled(false);
    PlatformInit();
    path = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    path += "/zelm-fuzz-replay-" + std::to_string(getpid()) + ".rpy";
    theInput = new InputState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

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
