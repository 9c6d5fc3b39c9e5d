// Arbitrary bytes as a dropped replay file: opened, then played frame by frame
// to its end. Never a crash, never a hang; a refused file starts no playback.
// The board's whole-file reading takes only files the game takes, and the same.
#include <cstring>

#include "FuzzSupport.h"
#include "core/InputState.h"
#include "core/ReplayFormat.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "platform/Random.h"

namespace {

constexpr int kMaxFrames = 1 << 20;
std::filesystem::path path;
InputState* input = nullptr;  // the fuzzer's one run

void SetUpOnce() {
    if (input != nullptr) return;
    fuzz::StartHeadlessOnce();
    path = fuzz::MakeScratch("replay") / "dropped.rpy";
    static Random random;
    input = new InputState(CurrentPlatform(), random);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::WriteInput(path, data, size);

    input->Reset();
    if (input->OpenReplay(path.c_str())) {
        if (!input->playingBack) std::abort();
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            int before = input->FrameNumber();
            input->Update();
            if (input->FrameNumber() == before) break;  // end of the records
        }
        if (input->PlaybackEndingOneSeen() > 1) std::abort();
        if (input->CloseReplay() != 1) std::abort();
    } else if (input->playingBack) {
        std::abort();
    }
    ReplayData asGame, asBoard;
    ReplayReadRules whole;
    whole.whole = true;
    const ReplayFault game = ReadReplay(data, size, &asGame, nullptr);
    if (ReadReplay(data, size, &asBoard, nullptr, whole) == ReplayFault::None &&
        (game != ReplayFault::None || asBoard.records != asGame.records ||
         std::memcmp(asBoard.header, asGame.header, kReplayHeaderSize) != 0))
        std::abort();
    return 0;
}
