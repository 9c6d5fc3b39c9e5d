// A game the player leaves: the window losing focus pauses a game being
// played (never a replay); a finished game is kept in its game-over frame,
// once, however the show is then left.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "ToolSupport.h"
#include "game/ReplayRunner.h"
#include "core/FinishedGame.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Keys.h"
#include "play/Bot.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Title.h"

namespace fs = std::filesystem;

namespace {

bool ShowsSign() {
    static const std::string sign = Utf8ToCp932("クリックで次へ");
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawFormattedText" && call.text == sign) return true;
    return false;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What Replay/ holds besides kept replays: temporary files of any kind.
std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("Replay"))
        if (entry.path().extension() != ".rpy") found.push_back(entry.path().filename().string());
    return found;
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
    const int sub = scene->Rules().subGauge;
    headless::SetWindowActive(true);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(scene->paused, 1) << "focus back is no resume";
    EXPECT_EQ(scene->Rules().subGauge, sub);
    TapP();
    EXPECT_EQ(scene->paused, 0);
    Frame();
    EXPECT_LT(scene->Rules().subGauge, sub);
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
    while (scene && scene->Rules().state != kStateGameOver && frames++ < 100000) {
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
    ASSERT_EQ(scene->Rules().state, kStateGameOver);
    const int score = scene->Rules().score;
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
        ASSERT_TRUE(RunUntil([&] { return scene->Rules().state == kStateGameOver; }, 20000));
        const int score = scene->Rules().score;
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
        ASSERT_EQ(onDisk.Read(CurrentPlatform().GameFiles()), 1);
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
    ASSERT_EQ(scene->Rules().state, kStateGameOver);
    while (scene->Show().RainCount() <= 30) {
        headless::ClearDrawLog();
        const bool takes = scene->ShowTakesClick();
        Frame();
        ASSERT_EQ(ShowsSign(), takes);
    }
    headless::ClearDrawLog();
    Frame();
    EXPECT_TRUE(ShowsSign());
}

// What a kill -9 during the show would find is on the disk at the end of the
// game-over frame; leaving the show afterwards (the click, R, Escape) adds
// nothing and counts nothing again.
TEST_F(PlayLifecycleTest, AFinishedGameIsKeptInItsGameOverFrameAndCountedOnce) {
    enum Leave { kClick, kR, kEscape };
    const struct {
        const char* name;
        Leave leave;
        int gamesBefore;
        const char* ini;
        bool replayKept;
    } cases[] = {
        {"click", kClick, 0, nullptr, true},
        {"R", kR, 0, nullptr, true},
        {"escape", kEscape, 0, nullptr, true},
        {"special game, click", kClick, 12, nullptr, true},
        {"replay dropped by the settings, still uploaded", kClick, 0,
         "[REPLAY_SAVE]\nrankin_only=0\nmin_score=999999\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("Replay");
        fs::create_directory("Replay");
        fs::remove("savedata.dat");
        fs::remove("zelm.ini");
        if (c.ini) std::ofstream("zelm.ini") << c.ini;
        *TheRun().saveData = SaveData();
        TheRun().saveData->gamesPlayed = c.gamesBefore;
        std::vector<std::vector<uint8_t>> uploads;
        TheRun().Memory<FinishedGameHook>().take = [&](const std::vector<uint8_t>& r) { uploads.push_back(r); };

        // An idle game, so that its replay plays back: the gauge alone ends it.
        StartGame();
        ASSERT_TRUE(RunUntil([&] { return scene->Rules().state == kStateGameOver; }, 20000));
        const int score = scene->Rules().score;
        const auto keptOnDisk = [&] {
            SaveData onDisk;
            ASSERT_EQ(onDisk.Read(CurrentPlatform().GameFiles()), 1);
            EXPECT_EQ(onDisk.gamesPlayed, c.gamesBefore + 1);
            EXPECT_EQ(onDisk.ranking[0].score, score);
            EXPECT_EQ(onDisk.ranking[1].score, 0);
            EXPECT_EQ(onDisk.specialGamePlayed, c.gamesBefore == 12 ? 1 : 0);
            EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
            ASSERT_EQ(uploads.size(), 1u);
            const std::string replay = OnlyReplayIn("Replay");
            if (!c.replayKept) {
                EXPECT_EQ(replay, "");
                return;
            }
            ASSERT_TRUE(fs::exists(replay)) << replay;
            EXPECT_EQ(FileBytes(replay), uploads[0]);
        };
        keptOnDisk();

        switch (c.leave) {
            case kClick: {
                int frames = 0;
                ASSERT_TRUE(RunUntil(
                    [&] {
                        headless::SetButtons(++frames % 2);
                        return Successor() != nullptr;
                    },
                    20000));
                headless::SetButtons(0);
                EXPECT_NE(dynamic_cast<EndingScene*>(Successor()), nullptr);
                break;
            }
            case kR:
                headless::SetKey(kKeyR, true);
                Frame();
                headless::SetKey(kKeyR, false);
                ASSERT_TRUE(RunUntil([&] { return Successor() != nullptr; }, 3));
                EXPECT_NE(dynamic_cast<TitleScene*>(Successor()), nullptr);
                break;
            case kEscape:
                headless::SetKey(kKeyEscape, true);
                EXPECT_EQ(Frame(), 0) << "the program ends";
                headless::SetKey(kKeyEscape, false);
                break;
        }
        EXPECT_EQ(TheRun().saveData->gamesPlayed, c.gamesBefore + 1);
        keptOnDisk();
        if (c.replayKept) {
            runner.reset();
            ReplayRun run = RunReplay(TheRun(), OnlyReplayIn("Replay").c_str());
            EXPECT_EQ(run.match, 1) << "the kept replay verifies";
            EXPECT_EQ(run.headerScore, score);
        }
        TheRun().Memory<FinishedGameHook>().take = nullptr;
        runner.reset();
        scene = nullptr;
    }
    fs::remove("zelm.ini");
}

// R released in the very frame the gauge runs out leaves the game: nothing is kept.
TEST_F(PlayLifecycleTest, RInTheGameOverFrameKeepsNothing) {
    int uploads = 0;
    TheRun().Memory<FinishedGameHook>().take = [&](const std::vector<uint8_t>&) { ++uploads; };
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    headless::SetKey(kKeyR, true);
    Frame();
    headless::SetKey(kKeyR, false);
    scene->ArrangeRules().mainGauge = 1;
    scene->ArrangeRules().subGauge = 0;
    int state = -1;
    const auto handOver = runner->afterFrame;
    runner->afterFrame = [&, play = scene](Scene& s, int shown) {
        if (&s == play) state = play->Rules().state;
        handOver(s, shown);
    };
    Frame();
    EXPECT_EQ(state, kStateGameOver);
    EXPECT_NE(dynamic_cast<TitleScene*>(Successor()), nullptr);
    EXPECT_EQ(TheRun().saveData->gamesPlayed, 0);
    EXPECT_FALSE(fs::exists("savedata.dat"));
    EXPECT_TRUE(fs::is_empty("Replay"));
    EXPECT_EQ(uploads, 0);
    TheRun().Memory<FinishedGameHook>().take = nullptr;
}

// The special game's result is kept at its game over, which sets its flag:
// a pause during its show still shows the game's own pause picture.
TEST_F(PlayLifecycleTest, APauseDuringTheSpecialGamesShowKeepsItsPausePicture) {
    ASSERT_TRUE(EndASpecialGame());
    ASSERT_EQ(TheRun().saveData->specialGamePlayed, 1);
    TapP();
    ASSERT_EQ(scene->paused, 1);
    headless::ClearDrawLog();
    Frame();
    ASSERT_FALSE(headless::DrawLog().empty());
    EXPECT_EQ(headless::PathOfHandle(headless::DrawLog()[0].image), "grp\\back_pause01.dat");
}
