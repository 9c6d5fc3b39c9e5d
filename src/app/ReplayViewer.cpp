#include "app/ReplayViewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/ReplayRunner.h"
#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/ReplayFormat.h"
#include "core/RunState.h"
#include "core/SceneFactory.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "play/Scene_Play.h"

namespace {

constexpr int kFramesPerSecond = 1000 / kFramePeriodMs;

// The records after the header: the frames the replay plays.
long long CountRecords(const std::string& path) {
    // A file that cannot be loaded counts as 0 frames; the users of length raise it to 1 before
    // they divide by it or clamp to it.
    ReplayData replay;
    if (LoadReplayFile(path.c_str(), &replay, nullptr) != ReplayFault::None) return 0;
    return static_cast<long long>(replay.records.size()) / kFrameRecordSize;
}

std::string ClockText(long long frames) {
    const long long seconds = frames / kFramesPerSecond;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

Action ActionOfControl(ViewerControl control) {
    switch (control) {
        case ViewerControl::Faster:
            return Action::ViewerFaster;
        case ViewerControl::Slower:
            return Action::ViewerSlower;
        case ViewerControl::Pause:
            return Action::ViewerPause;
        case ViewerControl::Step:
            return Action::ViewerStep;
        case ViewerControl::Back:
            return Action::ViewerRewind;
        case ViewerControl::Ahead:
            return Action::ViewerAhead;
        case ViewerControl::Home:
        case ViewerControl::Speed:
            break;
    }
    return Action::ViewerHome;
}

}  // namespace

// Applied in this order when several go down in one frame.
const ViewerKey kViewerKeys[kViewerKeyCount] = {
    {0x02, "1", ViewerControl::Speed, 0},     {0x03, "2", ViewerControl::Speed, 1},
    {0x04, "3", ViewerControl::Speed, 2},     {0x05, "4", ViewerControl::Speed, 3},
    {0x06, "5", ViewerControl::Speed, 4},     {0x07, "6", ViewerControl::Speed, 5},
    {0x08, "7", ViewerControl::Speed, 6},     {0x0D, "+", ViewerControl::Faster, 0},  // the = key, + unshifted
    {0x4E, "+", ViewerControl::Faster, 0},                                            // keypad
    {0x0C, "-", ViewerControl::Slower, 0},    {0x4A, "-", ViewerControl::Slower, 0},  // keypad
    {0x39, "Space", ViewerControl::Pause, 0}, {0x34, ".", ViewerControl::Step, 0},
    {0xCB, "Left", ViewerControl::Back, 0},   {0xCD, "Right", ViewerControl::Ahead, 0},
    {0xC7, "Home", ViewerControl::Home, 0},
};

ReplayViewer::ReplayViewer(RunState& run, SceneRunner& runner, ViewerPacer& pacer)
    : run(run), runner(runner), pacer(pacer) {
    runner.overlay = this;
}

ReplayViewer::~ReplayViewer() {
    End();
    if (runner.overlay == this) runner.overlay = nullptr;
    run.platform->SuppressSoundEffects(0);
    pacer.held = false;
}

const char* ReplayViewer::SpeedName(int index) {
    static const char* const kNames[kViewerSpeeds] = {"x1/4", "x1/2", "x1", "x2", "x4", "x8", "x16"};
    return kNames[std::clamp(index, 0, kViewerSpeeds - 1)];
}

bool ReplayViewer::OverlayShown() const {
    return play &&
           static_cast<uint32_t>(run.platform->GetTickMs()) - static_cast<uint32_t>(lastInputTick) < kViewerOverlayMs;
}

// Outside a session the runner steps as usual, and the second Follow lets a replay that was just
// started be controlled from the next call on.
int ReplayViewer::Frame() {
    Follow();
    if (!play) {
        const int alive = runner.Step();
        Follow();
        return alive;
    }
    ReadControls();
    // A seek inside ReadControls can end the session or the program, so both are tested again.
    if (play && !programEnded) Advance();
    if (programEnded) return 0;
    // RunStep holds the pacer during its steps, so the period is waited for here, once, however
    // many game frames ran.
    pacer.WaitPeriod();
    return 1;
}

// A replay's session starts when its play scene takes over and ends when it
// hands over (the game over, R) or the program ends.
void ReplayViewer::Follow() {
    if (play && runner.Scenes() == playScene) return;
    if (play) End();
    PlayScene* scene = AsPlay(runner.Current());
    if (scene && run.input && run.input->playingBack) Begin(scene);
}

void ReplayViewer::Begin(PlayScene* scene) {
    play = scene;
    playScene = runner.Scenes();
    path = run.input->PlaybackPath();
    length = CountRecords(path);
    played = 0;
    speed = kViewerSpeedNormal;
    slowCount = 0;
    paused = stepWanted = redrawWanted = false;
    overlayOnFrame = false;
    Platform& platform = *run.platform;
    for (int i = 0; i < kViewerKeyCount; ++i) keysWere[i] = platform.IsKeyDown(kViewerKeys[i].scanCode) == 1;
    for (int a = 0; a < kActionCount; ++a) actionsWere[a] = platform.ActionInputsDown(static_cast<Action>(a));
    buttonsWere = platform.GetMouseButtons();
    platform.GetMousePosition(&mouseXWas, &mouseYWas);
    Touch();
}

void ReplayViewer::End() {
    if (!play) return;
    play = nullptr;
    paused = false;
    overlayOnFrame = false;
}

void ReplayViewer::Touch() { lastInputTick = run.platform->GetTickMs(); }

void ReplayViewer::SetSpeed(int index) {
    Touch();
    speed = std::clamp(index, 0, kViewerSpeeds - 1);
    slowCount = 0;
    // While paused no new picture comes by itself, so one is asked for to show the new speed.
    redrawWanted = paused;
}

void ReplayViewer::TogglePause() {
    Touch();
    paused = !paused;
    stepWanted = false;
    redrawWanted = paused;
}

void ReplayViewer::StepOnce() {
    Touch();
    if (paused) stepWanted = true;
}

void ReplayViewer::SeekTo(long long frame) {
    if (!play) return;
    Touch();
    Show(frame);
}

// Leaves the game with played equal to frame and that frame on screen. From played 500, Show(300)
// restarts, runs 299 hidden frames and draws the 300th. Asking for the frame already shown also
// restarts, which is how a paused picture is redrawn.
void ReplayViewer::Show(long long frame) {
    // A jump back beyond the start comes in as a negative frame and becomes 1; a length of 0
    // leaves 1 as the only choice.
    frame = std::clamp(frame, 1LL, std::max(length, 1LL));
    if (frame <= played && !Restart()) return;
    // Effects made this far before the shown frame are gone by then: they are not made.
    while (play && played < frame - 1) {
        run.flags.farFromShown = frame - (played + 1) >= kEffectLifeBound;
        const int alive = RunStep(true, true);
        run.flags.farFromShown = false;
        if (!alive) return;
    }
    // play is null here if the game handed over during the hidden frames, and then nothing is left
    // to show.
    if (play && played < frame) RunStep(false, true);
    redrawWanted = false;
}

// Only a new press counts; the game never sees these keys.
int ReplayViewer::ReadControls() {
    Platform& platform = *run.platform;
    int pressed[kViewerKeyCount];
    bool any = false;
    for (int i = 0; i < kViewerKeyCount; ++i) {
        const ViewerKey& key = kViewerKeys[i];
        const Action action = ActionOfControl(key.control);
        if (key.control == ViewerControl::Speed) {
            const int down = platform.IsKeyDown(key.scanCode) == 1;
            pressed[i] = down && !keysWere[i];
            keysWere[i] = down;
        } else {
            // The first of the table's rows for its action stands for all of its keys.
            pressed[i] = 0;
            if (i > 0 && kViewerKeys[i - 1].control == key.control) continue;
            unsigned& was = actionsWere[static_cast<size_t>(action)];
            const unsigned down = platform.ActionInputsDown(action);
            pressed[i] = (down & ~was) != 0;
            was = down;
        }
        any = any || pressed[i];
    }
    int mouseX = 0, mouseY = 0;
    platform.GetMousePosition(&mouseX, &mouseY);
    const int buttons = platform.GetMouseButtons();
    const bool click = (buttons & 1) && !(buttonsWere & 1);
    buttonsWere = buttons;
    if (mouseX != mouseXWas || mouseY != mouseYWas || click) Touch();
    mouseXWas = mouseX;
    mouseYWas = mouseY;
    if (any) Touch();

    for (int i = 0; i < kViewerKeyCount; ++i)
        if (pressed[i]) Apply(kViewerKeys[i]);
    if (click && play && mouseY >= kViewerBarY1 - 4 && mouseY < kViewerBarY2 + 4 && mouseX >= kViewerBarX1 &&
        mouseX < kViewerBarX2)
        SeekTo(1 + (mouseX - kViewerBarX1) * std::max(length, 1LL) / (kViewerBarX2 - kViewerBarX1));
    return 1;
}

void ReplayViewer::Apply(const ViewerKey& key) {
    const long long jump = static_cast<long long>(kViewerSecondsPerJump) * kFramesPerSecond;
    switch (key.control) {
        case ViewerControl::Speed:
            SetSpeed(key.speed);
            break;
        case ViewerControl::Faster:
            SetSpeed(speed + 1);
            break;
        case ViewerControl::Slower:
            SetSpeed(speed - 1);
            break;
        case ViewerControl::Pause:
            TogglePause();
            break;
        case ViewerControl::Step:
            StepOnce();
            break;
        case ViewerControl::Back:
            SeekTo(played - jump);
            break;
        case ViewerControl::Ahead:
            SeekTo(played + jump);
            break;
        case ViewerControl::Home:
            SeekTo(1);
            break;
    }
}

int ReplayViewer::RunStep(bool hidden, bool silent) {
    Platform& platform = *run.platform;
    // The picture this frame shows has the overlay or not; a paused viewer
    // draws the frame again when that changes.
    if (!hidden) overlayOnFrame = OverlayShown();
    platform.SuppressSoundEffects(silent ? 1 : 0);
    pacer.held = true;
    const int alive = runner.Step(!hidden);
    pacer.held = false;
    platform.SuppressSoundEffects(0);
    ++played;
    if (!hidden) redrawWanted = false;  // a fresh picture is shown
    if (!alive) programEnded = 1;
    Follow();
    return alive;
}

// The frames of one shown frame. Paused, only a step, a redraw for the
// overlay, or a frame for R or Escape (so they keep their meaning) run.
int ReplayViewer::Advance() {
    Platform& platform = *run.platform;
    const bool silent = speed > kViewerSpeedNormal + 1;
    const int rDown = platform.IsActionDown(Action::Back) == 1;
    const bool rChanged = rDown != rWas;
    rWas = rDown;
    if (paused) {
        if (stepWanted) {
            stepWanted = false;
            return RunStep(false, silent);
        }
        if ((platform.IsKeyDown(kKeyEscape) == 1 && platform.IsWindowActive() != 0) || rChanged)
            return RunStep(false, true);
        if (redrawWanted || OverlayShown() != overlayOnFrame) {
            // The shown frame again, from the start: nothing is kept of a picture.
            redrawWanted = false;
            Show(played);
            return !programEnded;
        }
        Idle();
        return !programEnded;
    }
    int steps = 1;
    if (speed > kViewerSpeedNormal) steps = 1 << (speed - kViewerSpeedNormal);
    if (speed < kViewerSpeedNormal) steps = ++slowCount % (1 << (kViewerSpeedNormal - speed)) == 0 ? 1 : 0;
    if (steps == 0) {
        Idle();
        return !programEnded;
    }
    for (int i = 0; i < steps && play; ++i)
        if (!RunStep(i < steps - 1, silent)) return 0;
    return 1;
}

// A frame with no game frame in it still ends an input sample: a tap that
// came and went meanwhile is latched for the next look, as in a game.
void ReplayViewer::Idle() {
    if (SceneRunner::PumpEvents(*run.platform)) programEnded = 1;
    run.platform->EndUnseenFrame();
}

bool ReplayViewer::Restart() {
    // The old game goes first, with its particle pool.
    runner.Continue(nullptr);
    run.input->StopRecording();
    run.input->CloseReplay();
    std::unique_ptr<Scene> again = StartGameScene(run, path.c_str());
    if (!AsPlay(again.get())) {
        // The file went away under us: back to the title, as after the game.
        End();
        runner.Start(run.MakeScene(SceneId::Title));
        return false;
    }
    runner.Continue(std::move(again));
    play = AsPlay(runner.Current());
    playScene = runner.Scenes();
    played = 0;
    return true;
}

// Over the finished picture, last; the game's blend state is given back.
void ReplayViewer::Render(Canvas& canvas) const {
    if (!play || !overlayOnFrame) return;
    int blendMode = 0, blendValue = 255;
    canvas.GetBlendMode(&blendMode, &blendValue);
    const unsigned int white = MakeColor(255, 255, 255);
    const unsigned int black = MakeColor(0, 0, 0);
    canvas.SetBlendMode(1, 170);
    canvas.DrawRectangle(0, 446, 640, 480, black, 1);
    canvas.SetBlendMode(0, 255);
    canvas.DrawPlainText(10, 454, "REPLAY", MakeColor(255, 96, 80), black);
    canvas.DrawPlainText(82, 454, paused ? "PAUSE" : SpeedName(speed), white, black);
    const long long total = std::max(length, 1LL);
    const long long shown = std::min(played, total);
    canvas.DrawRectangle(kViewerBarX1, kViewerBarY1, kViewerBarX2, kViewerBarY2, MakeColor(90, 90, 90), 1);
    const int fill = static_cast<int>(kViewerBarX1 + (kViewerBarX2 - kViewerBarX1) * shown / total);
    canvas.DrawRectangle(kViewerBarX1, kViewerBarY1, fill, kViewerBarY2, MakeColor(240, 190, 70), 1);
    canvas.DrawRectangle(kViewerBarX1, kViewerBarY1, kViewerBarX2, kViewerBarY2, white, 0);
    const std::string time = ClockText(shown) + " / " + ClockText(length);
    canvas.DrawPlainText(512, 454, time.c_str(), white, black);
    canvas.SetBlendMode(blendMode, blendValue);
}

// The viewer goes before the runner it steps, the runner before its pacer.
ViewerGame::~ViewerGame() {
    viewer.reset();
    runner.reset();
}

bool ViewerGame::Open(Pacer& clock) {
    std::unique_ptr<Scene> firstScene = run.MakeScene(first);
    if (!firstScene) return false;
    pacer = std::make_unique<ViewerPacer>(clock);
    runner = std::make_unique<SceneRunner>(*pacer, inputFeed);
    runner->afterFrame = afterFrame;
    runner->steering = &steering;  // off by itself while a replay plays
    runner->Start(std::move(firstScene));
    viewer = std::make_unique<ReplayViewer>(run, *runner, *pacer);
    return true;
}

int ViewerGame::Frame() { return viewer ? viewer->Frame() : 0; }

int ViewerGame::Run() {
    // The clock lives on this stack frame and the pacer made in Open refers to it, so the runner
    // must not outlast this call.
    GamePacer clock(*this);
    if (!Open(clock)) return 1;
    while (Frame()) {
    }
    // The scenes end before the clock that paced them.
    viewer.reset();
    runner.reset();
    return 1;
}
