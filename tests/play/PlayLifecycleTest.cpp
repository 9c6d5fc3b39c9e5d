// A game the player leaves: the window losing focus pauses a game being
// played (never a replay), and ending the program during the game-over show
// keeps the finished game as the show's click would.
#include <filesystem>
#include <fstream>
#include <string>

#include "PlayTestSupport.h"
#include "ToolSupport.h"
#include "app/ReplayRunner.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "platform/Keys.h"
#include "play/Bot.h"
#include "scenes/Scene_Ending.h"

namespace fs = std::filesystem;

namespace {

bool ShowsSign() {
    static const std::string sign = Utf8ToCp932("クリックで次へ");
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawFormattedText" && call.text == sign) return true;
    return false;
}

}  // namespace

class PlayLifecycleTest : public PlayTest {
protected:
    // P down for a frame, then up: the pause toggles on the release.
    void TapP() {
        headless::SetKey(kKeyP, true);
        Frame();
        headless::SetKey(kKeyP, false);
        Frame();
    }
};

TEST_F(PlayLifecycleTest, LosingFocusPausesAGameBeingPlayedAndOnlyPResumesIt) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    headless::SetWindowActive(false);
    Frame();
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(TheRun().input->recordingPaused, 1);
    const int sub = scene->subGauge;
    headless::SetWindowActive(true);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(scene->paused, 1) << "focus back is no resume";
    EXPECT_EQ(scene->subGauge, sub);
    TapP();
    EXPECT_EQ(scene->paused, 0);
    Frame();
    EXPECT_LT(scene->subGauge, sub);
}

TEST_F(PlayLifecycleTest, TheSettingTurnsTheFocusPauseOff) {
    std::ofstream("zelm.ini") << "[OPTION]\npause_on_focus_loss=0\n";
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    headless::SetWindowActive(false);
    Frame();
    EXPECT_EQ(scene->paused, 0);
}

TEST_F(PlayLifecycleTest, AReplayIsNeverPausedByFocusAndAFocusPausedGameVerifies) {
    headless::SetLoggingEnabled(false);
    // A bot game in which the window goes away for a while mid-game.
    Bot bot;
    StartGame(31);
    int frames = 0;
    bool pausedOnce = false;
    while (scene && scene->state != kStateGameOver && frames++ < 100000) {
        BotInput input = bot.Decide(*scene);
        headless::SetMouse(input.mouseX, input.mouseY);
        headless::SetButtons(input.buttons);
        if (frames == 600) headless::SetWindowActive(false);
        if (frames == 700) {
            headless::SetWindowActive(true);
            pausedOnce = scene->paused == 1;
            TapP();
        }
        Frame();
    }
    ASSERT_TRUE(pausedOnce);
    ASSERT_EQ(scene->state, kStateGameOver);
    const int score = scene->score;
    while (!Successor() && frames++ < 100000) {
        headless::SetButtons(frames % 2);
        Frame();
    }
    ASSERT_NE(dynamic_cast<EndingScene*>(Successor()), nullptr);
    const std::string replay = OnlyReplayIn(services->Dir() / "Replay");
    ASSERT_TRUE(fs::exists(replay)) << replay;

    // Played back with the window away all the time: never paused.
    runner.reset();
    headless::SetWindowActive(false);
    ReplayRun run = RunReplay(TheRun(), replay.c_str());
    EXPECT_EQ(run.match, 1);
    EXPECT_EQ(run.score, score);
    headless::SetWindowActive(true);
    std::string out;
    EXPECT_EQ(RunCommand("'" + kTool + "' verify '" + replay + "'", &out), 0) << out;
}

// Escape or a quit (the close button, a signal) during the show keeps the
// result; for the special game too, and before the show takes a click.
TEST_F(PlayLifecycleTest, EndingTheProgramDuringTheShowKeepsTheFinishedGame) {
    const struct {
        const char* name;
        bool escape;
        int gamesBefore;
    } cases[] = {{"escape", true, 0}, {"quit", false, 0}, {"special, quit", false, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("Replay");
        fs::create_directory("Replay");
        *TheRun().saveData = SaveData();
        TheRun().saveData->gamesPlayed = c.gamesBefore;
        // An idle game: the gauge alone ends it.
        StartGame();
        ASSERT_TRUE(RunToWaitInput());
        ASSERT_TRUE(RunUntil([&] { return scene->state == kStateGameOver; }, 20000));
        const int score = scene->score;
        Frame();
        if (c.escape)
            headless::SetKey(kKeyEscape, true);
        else
            headless::SetQuitRequested(true);
        EXPECT_EQ(Frame(), 0) << "the program ends";
        headless::SetKey(kKeyEscape, false);
        headless::SetQuitRequested(false);
        EXPECT_EQ(TheRun().saveData->gamesPlayed, c.gamesBefore + 1);
        EXPECT_EQ(TheRun().saveData->ranking[0].score, score);
        EXPECT_EQ(TheRun().saveData->ranking[0].level, 1);
        EXPECT_EQ(TheRun().saveData->specialGamePlayed, c.gamesBefore == 12 ? 1 : 0);
        SaveData onDisk;
        ASSERT_EQ(onDisk.Read(), 1);
        EXPECT_EQ(onDisk.gamesPlayed, c.gamesBefore + 1);
        const std::string replay = OnlyReplayIn("Replay");
        ASSERT_TRUE(fs::exists(replay)) << replay;
        runner.reset();
        ReplayRun run = RunReplay(TheRun(), replay.c_str());
        EXPECT_EQ(run.match, 1) << "the kept replay verifies";
        EXPECT_EQ(run.headerScore, score);
        scene = nullptr;
    }
}

// One key press must not end a game: Escape pauses, held it does no more,
// and only a second press ends the program, the game thrown away.
TEST_F(PlayLifecycleTest, EscapeDuringAGamePausesAndASecondOneThrowsItAway) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    headless::SetKey(kKeyEscape, true);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(scene->paused, 1);
    EXPECT_EQ(Frame(), 1) << "still held";
    headless::SetKey(kKeyEscape, false);
    EXPECT_EQ(Frame(), 1);
    headless::SetKey(kKeyEscape, true);
    EXPECT_EQ(Frame(), 0);
    headless::SetKey(kKeyEscape, false);
    EXPECT_EQ(TheRun().saveData->gamesPlayed, 0);
}

TEST_F(PlayLifecycleTest, TheSignShowsOnlyOnceTheShowTakesTheClick) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    EndTheGame();
    ASSERT_EQ(scene->state, kStateGameOver);
    while (scene->rainCount <= 30) {
        headless::ClearDrawLog();
        const bool takes = scene->ShowTakesClick();
        Frame();
        ASSERT_EQ(ShowsSign(), takes);
    }
    headless::ClearDrawLog();
    Frame();
    EXPECT_TRUE(ShowsSign());
}
