// Mouse input of every frame: live, recorded into a replay, or played back.
#include "core/InputState.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/LiveRecording.h"
#include "platform/Platform.h"
#include "platform/Random.h"

// Tick differences are taken unsigned so the 32-bit wrap is harmless.
static int TickDiff(int later, int earlier) {
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

InputState::InputState(Platform& platform, Random& random)
    : platform(platform), random(random), recorder(platform, random) {
    Reset();
}

InputState::~InputState() {
    StopRecording();  // an unfinished recording stays on disk as the temporary file
    player.Close();
}

int InputState::Reset() {
    leftPressed = rightPressed = 0;
    mouseX = mouseY = 0;
    frameNumber = 0;
    lagMs = 0;
    lastTick = platform.GetTickMs();
    // Callers stop or close what is open before they reset.
    recorder.Forget(lastTick);
    player.Close();
    playingBack = 0;
    recordingPaused = 0;
    stallMs = 0;
    savedReplayPath.clear();
    // leftDown/rightDown stay: the click that started a game is no press in its first frame.
    return 1;
}

int InputState::Update() {
    if (playingBack) {
        ReadRecordedFrame();
        return 1;
    }

    Input& mouse = platform;
    mouse.GetMousePosition(&mouseX, &mouseY);

    if (platform.IsWindowActive()) {
        // A button is down only while it is the only one held.
        int left = mouse.GetMouseButtons() == 1;
        leftPressed = left && !leftDown;
        leftDown = left;
        int right = mouse.GetMouseButtons() == 2;
        rightPressed = right && !rightDown;
        rightDown = right;
    } else {
        leftDown = leftPressed = rightDown = rightPressed = 0;
    }

    int gap = TickDiff(platform.GetTickMs(), lastTick);
    if (gap > 1000) {
        // Clamped, not wrapped: a stall of over 30 s must not turn into a bonus.
        if (!recordingPaused) stallMs = static_cast<int16_t>(std::min<int64_t>(int64_t{gap} + 2000, 32767));
    } else {
        stallMs = 0;
    }
    if (gap > 1) lagMs = static_cast<int>(static_cast<uint32_t>(lagMs) + static_cast<uint32_t>(gap - 25));
    lastTick = platform.GetTickMs();

    if (recorder.IsRecording() && !recordingPaused) {
        FrameRecord r;
        // Off the picture (a letterbox's bars, a captured drag) no group is
        // named either way: the record keeps to the window, as the board expects.
        r.mouseX = static_cast<int16_t>(std::clamp(mouseX, 0, kLiveMouseWidth - 1));
        r.mouseY = static_cast<int16_t>(std::clamp(mouseY, 0, kLiveMouseHeight - 1));
        r.leftPressed = static_cast<uint8_t>(leftPressed);
        r.rightPressed = static_cast<uint8_t>(rightPressed);
        r.stallMs = stallMs;
        recorder.Add(r);
        ++frameNumber;
    }
    return 1;
}

int InputState::ReadRecordedFrame() {
    FrameRecord r;
    if (!player.Next(&r)) return 0;  // inputs freeze
    if (r.frameNumber == frameNumber) {
        mouseX = r.mouseX;
        mouseY = r.mouseY;
        leftPressed = r.leftPressed;
        rightPressed = r.rightPressed;
        stallMs = r.stallMs;  // as recorded, so stored files play as before
    }
    frameNumber = static_cast<int>(static_cast<uint32_t>(frameNumber) + 1u);
    return 1;
}

int InputState::StartRecording(int endingOneSeen, int seed) {
    if (recorder.IsRecording()) StopRecording();
    Reset();
    recorder.Start(endingOneSeen, seed);
    return 1;
}

int InputState::StopRecording() {
    recorder.Stop();
    return 0;
}

void InputState::SaveReplay(int score, int maxChain, int level) {
    savedReplayPath = recorder.Save(score, maxChain, level, lagMs);
}

int InputState::OpenReplay(const char* path) { return Opened(player.Open(path)); }

int InputState::OpenReplayBytes(const uint8_t* bytes, size_t size) { return Opened(player.OpenBytes(bytes, size)); }

int InputState::Opened(ReplayFault fault) {
    if (fault != ReplayFault::None) {
        CloseReplay();
        return 0;
    }
    playingBack = 1;
    random.SeedRandom(LoadInt32(player.Header() + kHeaderSeed));
    platform.SetMainWindowTitle(ReplayDescription(player.Header()).c_str());
    return 1;
}

int InputState::CloseReplay() {
    int was = playingBack;
    playingBack = 0;
    player.Close();
    return was;
}
