#include "core/Game.h"

#include <cstdint>
#include <string>

#include "core/InputState.h"
#include "core/ResourceCache.h"
#include "core/Scene.h"
#include "core/SceneRunner.h"
#include "platform/Language.h"
#include "platform/Platform.h"

Game::Game(RunState& run, SceneId first) : run(run), first(first) {}

// Shutdown order matters: the platform goes first, so releasing handles
// afterwards must be (and is) harmless; the save file is written before the
// shared images go; the input object closes a running recording.
Game::~Game() {
    run.platform->PlatformEnd();
    run.Close();
}

int Game::Initialize() {
    Platform& platform = *run.platform;
    // TRANSLATORS: asked in a dialog at start; Yes plays fullscreen; fits in 560 pixels
    const std::string question = Tr("フルスクリーンで起動しますか？");
    // TRANSLATORS: the answers to the question above, on its buttons; fits in 100 pixels
    const std::string yesLabel = Tr("はい");
    // TRANSLATORS: fits in 100 pixels
    const std::string noLabel = Tr("いいえ");
    // TRANSLATORS: start-up failures, shown in red; fits in 640 pixels
    const std::string titleFailed = Tr("タイトル変更に失敗しました。");
    // TRANSLATORS: fits in 640 pixels
    const std::string alwaysRunFailed = Tr("SetAlwaysRunFlagに失敗しました。");
    // TRANSLATORS: fits in 640 pixels
    const std::string drawScreenFailed = Tr("SetDrawScreenに失敗しました。");

    if (!run.flags.debugMode) {
        const int yes = startFullscreen >= 0 ? startFullscreen
                                             : AskYesNo(question.c_str(), "Zelm", yesLabel.c_str(), noLabel.c_str());
        if (yes != 1) platform.ChangeWindowMode(1);
        platform.SetLogFileEnabled(0);
    } else {
        platform.ChangeWindowMode(1);
    }
    if (platform.SetMainWindowTitle("Zelm") == -1) run.fatal.Raise(titleFailed.c_str());
    if (platform.PlatformInit() == -1) return 0;
    if (platform.SetAlwaysRunFlag(1) == -1) run.fatal.Raise(alwaysRunFailed.c_str());
    // A new first board at every start (replays carry their own seeds).
    run.random.SeedRandom(platform.ClockSeed());
    RunStateParts parts;
    parts.sharedImages = true;
    parts.playPicturesLater = playPicturesLater;
    run.Open(parts);
    if (platform.SetDrawScreen(-2) == -1) run.fatal.Raise(drawScreenFailed.c_str());
    lastFrameTick = platform.GetTickMs();
    return 1;
}

int Game::Run() {
    std::unique_ptr<Scene> firstScene = run.MakeScene(first);
    if (!firstScene) return 1;
    GamePacer pacer(*this);
    SceneRunner runner(pacer, inputFeed);
    runner.afterFrame = afterFrame;
    runner.steering = &steering;
    runner.Start(std::move(firstScene));
    runner.Run();
    return 1;
}

// One sleep to the frame's mark on the 25 ms grid (the platform's sleep is
// precise to well under a millisecond), so an idle game wakes once a frame
// instead of spinning. An overrun frame is not made up: pacing starts again
// from now.
int Game::WaitFrame(int period) {
    Clock& clock = *run.platform;
    int now = clock.GetTickMs();
    uint32_t elapsed = static_cast<uint32_t>(now) - static_cast<uint32_t>(lastFrameTick);
    if (elapsed > static_cast<uint32_t>(period)) {
        lastFrameTick = now;
        return 1;
    }
    clock.WaitMilliseconds(period - static_cast<int>(elapsed));
    // From when it really woke: a late wake-up is not made up by a short frame.
    lastFrameTick = clock.GetTickMs();
    return 1;
}

int Game::UpdateInput() {
    if (run.input) run.input->Update();
    return 1;
}
