// The replay tool against the game itself: games run by the real Game loop
// (title, play, show, ending) on the headless backend, kept by the real
// FinishGame, must verify with zelm-replay; and a replay made by the tool,
// dropped onto the title, must end as the tool says.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ToolSupport.h"
#include <zlib.h>

#include <cstring>

#include "game/GameScenes.h"
#include "game/ReplayRunner.h"
#include "core/Game.h"
#include "core/RunState.h"
#include "core/InputState.h"
#include "core/ReplayFormat.h"
#include "core/SceneFactory.h"
#include "core/Settings.h"
#include "platform/Keys.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Title.h"
#include "support/HeadlessSpy.h"
#include "support/TestServices.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrameCap = 200000;  // a run that never ends fails instead of hanging

struct Result {
    int score = -1, maxChain = -1, level = -1, gameOverFrame = -1;
};

// Watches the play scene frame by frame: its result at the game over, and
// what state each frame started and ended in.
struct PlayWatch {
    PlayScene* play = nullptr;
    int frame = 0;  // play-scene frames run so far
    int before = -1;
    Result result;

    // Returns the play scene's state before this frame (-1 outside a game).
    void After(Scene& scene) {
        auto* p = dynamic_cast<PlayScene*>(&scene);
        if (p != play) {
            play = p;
            frame = 0;
            before = kStateStart;
        }
        if (!play) return;
        if (play->Rules().state == kStateGameOver && result.gameOverFrame < 0) {
            result = {play->Rules().score, play->Rules().maxChain, play->Rules().level, frame};
        }
        before = play->Rules().state;
        ++frame;
    }
};

Result Verified(const std::string& file, int* status) {
    std::string out;
    *status = RunCommand("'" + kTool + "' verify '" + file + "'", &out);
    return {JsonNumber(out, "score"), JsonNumber(out, "maxChain"), JsonNumber(out, "level"),
            JsonNumber(out, "gameOverFrame")};
}

class GameLoopReplayTest : public ::testing::Test {
protected:
    GameLoopReplayTest() : services(WithoutInstances()) {
        RegisterGameScenes(TheRun());
        TheRun().flags.debugMode = 1;  // a window, no question
        // No game data here: the start button gets a size to be clicked on.
        headless::SetImageSizeForPath("grp\\menu_start.dat", 200, 60);
        headless::SetImageSizeForPath("grp\\menu_start_on.dat", 200, 60);
    }
    TestServices services;
};

// A game of quick clicks run by the real loop from the title to the ending,
// started with the virtual clock at startTime (the seed of a run's first game).
struct QuickGame {
    Result result;
    std::string firstBoard;  // colours of the first board dealt, column by column
    std::string replay;      // the kept replay
    int lastFallPresses = 0, firstWaitPresses = 0, turnPresses = 0;
    int ticks = 0;
};

// onTitle, when given, drives the title's first frames (numbered from 1) for
// as long as it returns true; the start button is clicked after them.
QuickGame PlayQuickGame(const fs::path& dir, int startTime, const std::function<bool(int)>& onTitle = nullptr) {
    QuickGame quick;
    headless::SetQuitRequested(false);
    headless::SetTime(startTime);
    SeedRandom(4357);  // the generator as a new process has it
    Game game(TheRun(), SceneId::Title);
    if (game.Initialize() != 1) return quick;
    headless::SetAutoStep(1);  // the real pacing's spin on the virtual clock
    headless::SetLoggingEnabled(false);

    PlayWatch watch;
    int titleFrames = 0;
    int& ticks = quick.ticks;
    // Presses seen in the frame that ends a fall, in the first frame of the
    // wait for input, and while a group turns.
    int previousBefore = -1;
    game.inputFeed = [&](Scene& scene) {
        ++ticks;
        if (ticks > kFrameCap) {
            headless::SetQuitRequested(true);
        } else if (dynamic_cast<TitleScene*>(&scene)) {
            // The start button, clicked once the menu has slid in.
            if (onTitle && onTitle(++titleFrames)) return;
            if (!onTitle) ++titleFrames;
            headless::SetMouse(155, 195);
            headless::SetButtons(titleFrames > 40 && titleFrames % 2 ? 1 : 0);
        } else if (auto* play = dynamic_cast<PlayScene*>(&scene)) {
            if (quick.firstBoard.empty()) {
                const Board& board = play->field->board;
                for (int c = 0; c < board.Columns(); ++c)
                    for (int r = 0; r < board.Rows(); ++r)
                        quick.firstBoard += static_cast<char>('0' + board.At(c, r).color);
            }
            // A press every third frame (so it meets every phase of a turn), on groups across the field, both buttons.
            const int k = ticks / 2;
            headless::SetMouse(150 + 42 * (k * 3 % 7), 70 + 42 * (k * 5 % 7));
            const bool down = ticks % 3 == 0;
            headless::SetButtons(!down ? 0 : (play->Rules().state == kStateGameOver || k % 3) ? 1 : 2);
        } else {
            headless::SetQuitRequested(dynamic_cast<EndingScene*>(&scene) != nullptr);
        }
    };
    game.afterFrame = [&](Scene& scene, int) {
        const int stateBefore = watch.play == &scene ? watch.before : -1;
        watch.After(scene);
        if (!watch.play || !(TheRun().input->leftPressed || TheRun().input->rightPressed)) {
            previousBefore = stateBefore;
            return;
        }
        if (stateBefore == kStateFalling && watch.play->Rules().state == kStateWaitInput) ++quick.lastFallPresses;
        if (stateBefore == kStateWaitInput && previousBefore != kStateWaitInput) ++quick.firstWaitPresses;
        if (stateBefore == kStateRotating) ++quick.turnPresses;
        previousBefore = stateBefore;
    };
    game.Run();
    headless::SetQuitRequested(false);
    quick.result = watch.result;
    quick.replay = OnlyReplayIn(dir / "Replay");
    return quick;
}

TEST_F(GameLoopReplayTest, AGameOfQuickClicksKeptByTheGameVerifiesWithTheTool) {
    const QuickGame quick = PlayQuickGame(services.Dir(), 0);
    ASSERT_LE(quick.ticks, kFrameCap) << "the run did not end";
    ASSERT_GE(quick.result.gameOverFrame, 0) << "the game did not end";
    EXPECT_GT(quick.lastFallPresses, 0);
    EXPECT_GT(quick.firstWaitPresses, 0);
    EXPECT_GT(quick.turnPresses, 0);
    std::printf(
        "game over in play frame %d: score %d chain %d level %d; presses at a fall's end %d, at the wait's start "
        "%d, during a turn %d\n",
        quick.result.gameOverFrame, quick.result.score, quick.result.maxChain, quick.result.level,
        quick.lastFallPresses, quick.firstWaitPresses, quick.turnPresses);

    ASSERT_TRUE(fs::exists(quick.replay)) << quick.replay;
    int status = -1;
    const Result tool = Verified(quick.replay, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tool.score, quick.result.score);
    EXPECT_EQ(tool.maxChain, quick.result.maxChain);
    EXPECT_EQ(tool.level, quick.result.level);
    EXPECT_EQ(tool.gameOverFrame, quick.result.gameOverFrame);
}

// The settings page used on the title before a game (its sliders dragged,
// its switches clicked, gentler effects on) leaves nothing in the game's
// replay: the kept replay holds the very seed, records and result of the
// same game started after the same number of idle title frames (all but the
// wall clock's bytes: the date and the measured slowdown, and the checksum
// over them), and it verifies.
TEST_F(GameLoopReplayTest, AGamePlayedAfterTheSettingsPageIsRecordedAndVerifiesAsBefore) {
    constexpr int kTitleFrames = 150;
    // The replay's bytes as stored, unpacked.
    const auto file = [](const std::string& path) {
        std::string bytes;
        gzFile in = gzopen(path.c_str(), "rb");
        char buffer[4096];
        for (int n; in && (n = gzread(in, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<size_t>(n));
        if (in) gzclose(in);
        return bytes;
    };
    const QuickGame idle = PlayQuickGame(services.Dir(), 5000, [](int frame) {
        headless::SetMouse(0, 0);
        headless::SetButtons(0);
        return frame <= kTitleFrames;
    });
    ASSERT_TRUE(fs::exists(idle.replay)) << idle.replay;
    const fs::path kept = services.Dir() / "idle.rpy";
    fs::rename(idle.replay, kept);
    // The second game starts where the first did: no save, no memories of the first.
    for (const auto& entry : fs::directory_iterator(services.Dir()))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("savedata", 0) == 0)
            fs::remove(entry.path());
    TheRun().ForgetMemories();

    PlayerSettings inFile = ReadPlayerSettings(CurrentPlatform().GameFiles());
    int keeps = 0;
    SettingsKeeper& keeper = TheRun().Memory<SettingsKeeper>();
    keeper.current = [&] {
        PlayerSettings now = inFile;
        now.options = CurrentPlatform().GetPlayerOptions();
        return now;
    };
    keeper.keep = [&](const PlayerSettings& now) {
        WritePlayerSettings(CurrentPlatform().GameFiles(), inFile, now);
        ++keeps;
    };
    const QuickGame paged = PlayQuickGame(services.Dir(), 5000, [&](int frame) {
        headless::SetKey(kKeyO, frame == 10);
        headless::SetKey(kKeyEscape, frame == 120);
        // Rows of the page: music at 73, mute 153, pausing 313, gentler effects 353; controls at x 450.
        int x = 0, y = 0, buttons = 0;
        if (frame >= 30 && frame <= 60) x = 550 - 4 * (frame - 30), y = 73, buttons = frame < 60;
        for (const auto& [at, row] : {std::pair{70, 153}, std::pair{80, 313}, std::pair{90, 353}})
            if (frame == at || frame == at + 1) x = 450, y = row, buttons = frame == at;
        headless::SetMouse(x, y);
        headless::SetButtons(buttons);
        return frame <= kTitleFrames;
    });
    TheRun().Memory<SettingsKeeper>() = {};
    const bool gentle = TheRun().flags.gentleEffects;
    TheRun().flags.gentleEffects = false;
    EXPECT_GE(keeps, 4) << "the page was not used";
    EXPECT_TRUE(gentle);
    const PlayerSettings written = ReadPlayerSettings(CurrentPlatform().GameFiles());
    EXPECT_EQ(written.options.musicVolume, 40);
    EXPECT_EQ(written.options.muted, 1);
    EXPECT_EQ(written.pauseOnFocusLoss, 0);
    ASSERT_TRUE(fs::exists(paged.replay)) << paged.replay;
    const std::string recorded = file(paged.replay), before = file(kept.string());
    ASSERT_EQ(recorded.size(), before.size()) << "the page changed the replay";
    EXPECT_GT(recorded.size(), static_cast<size_t>(kReplayHeaderSize));
    EXPECT_EQ(recorded.substr(kHeaderSeed, kHeaderTimeStamp - kHeaderSeed),
              before.substr(kHeaderSeed, kHeaderTimeStamp - kHeaderSeed));
    EXPECT_EQ(recorded.substr(kHeaderEndingOneSeen, kHeaderSlowdownRate - kHeaderEndingOneSeen),
              before.substr(kHeaderEndingOneSeen, kHeaderSlowdownRate - kHeaderEndingOneSeen));
    EXPECT_EQ(recorded.substr(kHeaderVersion, kHeaderChecksum - kHeaderVersion),
              before.substr(kHeaderVersion, kHeaderChecksum - kHeaderVersion));
    EXPECT_TRUE(recorded.substr(kReplayHeaderSize) == before.substr(kReplayHeaderSize))
        << "the page changed the replay's records";
    int status = -1;
    const Result tool = Verified(paged.replay, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tool.score, paged.result.score);
    EXPECT_EQ(tool.gameOverFrame, paged.result.gameOverFrame);
}

// Every start deals a new first board (seeded from the clock, here the
// virtual one), and each game's replay verifies.
TEST_F(GameLoopReplayTest, TwoStartsDealDifferentFirstBoardsAndBothVerify) {
    const QuickGame first = PlayQuickGame(services.Dir(), 1000);
    ASSERT_TRUE(fs::exists(first.replay)) << first.replay;
    const fs::path kept = services.Dir() / "first.rpy";
    fs::rename(first.replay, kept);
    const QuickGame second = PlayQuickGame(services.Dir(), 777777);
    ASSERT_TRUE(fs::exists(second.replay)) << second.replay;
    ASSERT_EQ(first.firstBoard.size(), 56u);
    EXPECT_NE(first.firstBoard, second.firstBoard);
    for (const std::string& file : {kept.string(), second.replay}) {
        int status = -1;
        Verified(file, &status);
        EXPECT_EQ(status, 0) << file;
    }
}

TEST_F(GameLoopReplayTest, AReplayMadeByTheToolEndsOnTheTitleAsTheToolSays) {
    const std::string file = services.PathOf("tool.rpy");
    std::string out;
    ASSERT_EQ(RunCommand("'" + kTool + "' play --seed 21 --out '" + file + "'", &out), 0) << out;
    int status = -1;
    const Result tool = Verified(file, &status);
    ASSERT_EQ(status, 0);

    Game game(TheRun(), SceneId::Title);
    ASSERT_EQ(game.Initialize(), 1);
    headless::SetAutoStep(1);
    headless::SetLoggingEnabled(false);
    PlayWatch watch;
    int titles = 0;
    Scene* last = nullptr;  // a new title may come at the address of the last one
    int ticks = 0;
    game.inputFeed = [&](Scene& scene) {
        if (++ticks > kFrameCap) headless::SetQuitRequested(true);
        const bool arrived = &scene != last;
        last = &scene;
        if (!arrived || !dynamic_cast<TitleScene*>(&scene)) return;
        // The first title gets the file; the one the replay's end returns to ends the run.
        if (++titles == 1)
            headless::DropFile(file);
        else
            headless::SetQuitRequested(true);
    };
    game.afterFrame = [&](Scene& scene, int) { watch.After(scene); };
    EXPECT_EQ(game.Run(), 1);
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(watch.result.score, tool.score);
    EXPECT_EQ(watch.result.maxChain, tool.maxChain);
    EXPECT_EQ(watch.result.level, tool.level);
    EXPECT_EQ(watch.result.gameOverFrame, tool.gameOverFrame);
}

// gameOverFrame and frames by hand: an idle replay whose record k holds a
// stall of 30 s. Record k is what play frame k (0-based) sees, so the stall
// empties the main gauge in frame k; the gauge's tick in the first frame
// that waits for input (W) then ends the game. So it ends in frame
// max(W, k), having read one record more than that.
TEST_F(GameLoopReplayTest, AStallInRecordKEndsAnIdleGameInFrameMaxOfWAndK) {
    auto endFor = [&](int k) {
        const std::string file = services.PathOf("stall.rpy");
        uint8_t header[kReplayHeaderSize] = {};
        std::memcpy(header, "ZELM", 5);
        StoreInt32(header + kHeaderSeed, 12345);
        gzFile out = gzopen(file.c_str(), "wb");
        gzwrite(out, header, kReplayHeaderSize);
        for (int i = 0; i < 400; ++i) {
            FrameRecord record;
            record.frameNumber = i;
            record.stallMs = i == k ? 30000 : 0;
            uint8_t bytes[kFrameRecordSize];
            EncodeFrameRecord(record, bytes);
            gzwrite(out, bytes, kFrameRecordSize);
        }
        gzclose(out);
        RunState state{CurrentPlatform()};  // a run of its own for each replay
        RegisterGameScenes(state);
        state.Open(RunStateParts{});
        const ReplayRun run = RunReplay(state, file.c_str());
        state.Close();
        EXPECT_EQ(run.frames, run.gameOverFrame + 1) << k;
        return run.gameOverFrame;
    };
    const int w = endFor(0);
    ASSERT_GT(w, 10);
    EXPECT_EQ(endFor(w - 5), w);
    EXPECT_EQ(endFor(w), w);
    EXPECT_EQ(endFor(w + 1), w + 1);
    EXPECT_EQ(endFor(w + 37), w + 37);
}

}  // namespace
