// Games played by the bot through the real recording path play back exactly,
// and the kept fixture replays still give their recorded results.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlayTestSupport.h"
#include "core/FinishedGame.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "play/Bot.h"
#include "game/ReplayRunner.h"

namespace fs = std::filesystem;

TEST_F(PlayTest, BotGamesPlayTheWholeGameAndReplayExactly) {
    headless::SetLoggingEnabled(false);
    int deepChains = 0;
    int levelUps = 0;
    for (int seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        Bot bot;
        BotGame game = PlayBotGame(TheRun(), CurrentHeadless(), seed, bot);
        ASSERT_EQ(game.ended, 1);
        ASSERT_FALSE(game.replayPath.empty());
        EXPECT_LE(bot.TurnsMade(), 150);
        EXPECT_GT(game.score, 0);
        EXPECT_GT(bot.RightClicks(), 0);
        EXPECT_GT(bot.DropOutTurns(), 0);
        EXPECT_GT(bot.PlainTurns(), 0);
        deepChains += game.maxChain >= 3;
        levelUps += game.level >= 3;

        ReplayRun run = RunReplay(TheRun(), game.replayPath.c_str());
        EXPECT_EQ(run.isReplay, 1);
        EXPECT_EQ(run.match, 1);
        EXPECT_EQ(run.score, game.score);
        EXPECT_EQ(run.maxChain, game.maxChain);
        EXPECT_EQ(run.level, game.level);
        EXPECT_EQ(run.gameOverFrame, game.gameOverFrame);
        EXPECT_EQ(run.frames, game.frames);
        EXPECT_EQ(run.frames, run.gameOverFrame + 1);  // a record before every frame
        EXPECT_EQ(run.seed, game.seed);
        std::printf("seed %d: score %d chain %d level %d frames %d turns %d right %d drop %d plain %d\n", seed,
                    game.score, game.maxChain, game.level, game.frames, bot.TurnsMade(), bot.RightClicks(),
                    bot.DropOutTurns(), bot.PlainTurns());
        fs::remove(game.replayPath);
    }
    EXPECT_EQ(deepChains, 4);
    EXPECT_EQ(levelUps, 4);
}

TEST_F(PlayTest, IdleBotGameEndsByTheGaugeAlone) {
    headless::SetLoggingEnabled(false);
    Bot bot("idle");
    BotGame game = PlayBotGame(TheRun(), CurrentHeadless(), 7, bot);
    ASSERT_EQ(game.ended, 1);
    EXPECT_EQ(bot.TurnsMade(), 0);
    ReplayRun run = RunReplay(TheRun(), game.replayPath.c_str());
    EXPECT_EQ(run.match, 1);
    EXPECT_EQ(run.gameOverFrame, game.gameOverFrame);
}

TEST_F(PlayTest, AFileThatIsNoReplayIsRefused) {
    std::ofstream("plain.txt") << "not a replay";
    ReplayRun run = RunReplay(TheRun(), "plain.txt");
    EXPECT_EQ(run.isReplay, 0);
    EXPECT_EQ(RunReplay(TheRun(), "missing.rpy").isReplay, 0);
}

// A video of a replay shows its game-over show: asked to, the play scene plays
// on past the game over instead of handing over to the title, and nothing of
// the show is kept (no ranking, no games count, no replay written).
TEST_F(PlayTest, AReplayAskedToPlaysOnIntoItsGameOverShowAndKeepsNothing) {
    headless::SetLoggingEnabled(false);
    const std::string replay = ZELM_SOURCE_DIR "/tests/fixtures/replays/bot-greedy-12-60turns.rpy";
    for (int showAfterReplay : {0, 1}) {
        SCOPED_TRACE(showAfterReplay);
        *TheRun().saveData = SaveData();
        int uploads = 0;
        TheRun().Memory<FinishedGameHook>().take = [&](const std::vector<uint8_t>&) { ++uploads; };
        runner = std::make_unique<SceneRunner>(pacer);
        std::unique_ptr<Scene> game = StartGameScene(TheRun(), replay.c_str());
        scene = dynamic_cast<PlayScene*>(game.get());
        ASSERT_NE(scene, nullptr);
        if (showAfterReplay) scene->PlayOnIntoShow();
        runner->Continue(std::move(game));
        PlayScene* play = scene;
        int gameOver = -1;
        int frame = 0;
        for (; frame < 3461 + 200; ++frame) {
            runner->Step();
            if (runner->Current() != play) break;  // handed over: the play scene is gone
            if (gameOver < 0 && play->Rules().state == kStateGameOver) gameOver = frame;
        }
        if (showAfterReplay) {
            EXPECT_EQ(gameOver, 3461);
            EXPECT_EQ(runner->Current(), play);
            EXPECT_EQ(play->PendingScene(), nullptr);
            EXPECT_GT(play->Show().RainCount(), 30);  // the show runs, far enough to take the click
            // A click through the watched show leaves it and keeps nothing either.
            for (int i = 0; i < 4 && runner->Current() == play; ++i) {
                headless::SetButtons(i % 2);
                runner->Step();
            }
            headless::SetButtons(0);
            EXPECT_NE(runner->Current(), play);
        } else {
            EXPECT_EQ(frame, 3461);  // back to the title in the game-over frame itself
        }
        EXPECT_EQ(TheRun().saveData->gamesPlayed, 0);
        EXPECT_TRUE(fs::is_empty(services->Dir() / "Replay"));
        EXPECT_FALSE(fs::exists(services->Dir() / "savedata.dat"));
        EXPECT_EQ(uploads, 0);
        TheRun().Memory<FinishedGameHook>().take = nullptr;
        runner.reset();
        scene = nullptr;
    }
}
