// The player's statistics as the game keeps them: made at the start (from the
// kept replays when there is no file), added to by every game the player
// finishes, and left alone by a replay played back and by verification; a
// damaged file starts afresh and the save stays as it was.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "core/InputState.h"
#include "core/KeptStatistics.h"
#include "core/SaveData.h"
#include "game/Verify.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PlayerStatistics ReadStatisticsFile() {
    const PlayerStatistics::Decoded read = PlayerStatistics::Decode(ReadBytes(kStatisticsFile));
    EXPECT_EQ(read.fault, "");
    return read.statistics;
}

class KeptStatisticsTest : public PlayTest {
protected:
    // A game with a line or two, to its game over; the show is left to run.
    void FinishAGame(int seed) {
        StartGame(seed);
        ASSERT_TRUE(RunToWaitInput());
        for (int n = 0; n < 60 && scene->Rules().score == 0; ++n) ClickGroup(n % 6, n * 5 % 6, n % 2 + 1);
        ASSERT_GT(scene->Rules().score, 0);
        EndTheGame();
        ASSERT_EQ(scene->Rules().state, kStateGameOver);
    }
};

TEST_F(KeptStatisticsTest, AFinishedGameIsAddedAndWrittenButNotOnePlayedBackOrVerified) {
    EXPECT_EQ(OpenKeptStatistics(TheRun()), "");
    EXPECT_EQ(ReadStatisticsFile().GamesFinished(), 0) << "made at the first start, from no kept replays";

    TheRun().Memory<StatisticsMemory>().dailyDay = 20000;
    FinishAGame(99);
    const int score = scene->Rules().score;
    const int level = scene->Rules().level;
    PlayerStatistics kept = ReadStatisticsFile();
    EXPECT_EQ(kept, TheRun().Memory<StatisticsMemory>().statistics);
    EXPECT_EQ(kept.GamesFinished(), 1);
    EXPECT_EQ(kept.BestScore(), score);
    EXPECT_EQ(kept.HighestLevel(), level);
    EXPECT_GT(kept.FramesPlayed(), 0);
    ASSERT_NE(kept.DailyOn(20000), nullptr);
    EXPECT_EQ(kept.DailyOn(20000)->bestScore, score);

    // Its replay, played back in the same run and verified: nothing more is counted.
    const std::string replay = TheRun().platform->GameFiles().NativePath(TheRun().input->SavedReplayPath().c_str());
    ASSERT_TRUE(std::filesystem::exists(replay));
    const std::vector<uint8_t> fileBefore = ReadBytes(kStatisticsFile);
    runner.reset();
    std::unique_ptr<Scene> played = StartGameScene(TheRun(), replay.c_str());
    ASSERT_NE(played, nullptr);
    scene = dynamic_cast<PlayScene*>(played.get());
    runner = std::make_unique<SceneRunner>(pacer);
    runner->Continue(std::move(played));
    for (int i = 0; i < 20000 && runner->Current() && dynamic_cast<PlayScene*>(runner->Current()); ++i) runner->Step();
    EXPECT_EQ(dynamic_cast<PlayScene*>(runner->Current()), nullptr) << "the played-back game came to its end";
    const std::vector<uint8_t> bytes = ReadBytes(replay);
    const VerifyResult verified = VerifyReplay(bytes.data(), bytes.size());
    EXPECT_EQ(verified.match, 1);
    EXPECT_EQ(ReadBytes(kStatisticsFile), fileBefore);
    EXPECT_EQ(TheRun().Memory<StatisticsMemory>().statistics.GamesFinished(), 1);
}

TEST_F(KeptStatisticsTest, WithoutOpeningThemNoGameIsCounted) {
    FinishAGame(99);
    EXPECT_FALSE(std::filesystem::exists(kStatisticsFile));
    EXPECT_EQ(TheRun().Memory<StatisticsMemory>().statistics.GamesFinished(), 0);
}

TEST_F(KeptStatisticsTest, TheFirstStartCountsTheKeptReplaysAndADamagedFileStartsAfreshLeavingTheSave) {
    OpenKeptStatistics(TheRun());
    FinishAGame(99);
    const std::string replay = TheRun().input->SavedReplayPath();
    ASSERT_FALSE(replay.empty());
    runner.reset();
    scene = nullptr;

    // No file: the kept replay is counted as the game it was.
    std::filesystem::remove(kStatisticsFile);
    TheRun().ForgetMemories();
    EXPECT_EQ(OpenKeptStatistics(TheRun()), "");
    EXPECT_EQ(ReadStatisticsFile().GamesFinished(), 1);

    // Damaged: why, in words; empty statistics, written at once; the save's bytes as they were.
    const std::vector<uint8_t> save = ReadBytes(kSaveFile);
    ASSERT_FALSE(save.empty());
    std::vector<uint8_t> damaged = ReadBytes(kStatisticsFile);
    for (const size_t cut : {damaged.size() / 2, size_t{3}}) {
        SCOPED_TRACE(cut);
        std::ofstream(kStatisticsFile, std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()), cut);
        TheRun().ForgetMemories();
        const std::string fault = OpenKeptStatistics(TheRun());
        EXPECT_NE(fault.find("statistics.dat"), std::string::npos) << fault;
        EXPECT_EQ(TheRun().Memory<StatisticsMemory>().statistics.GamesFinished(), 0);
        EXPECT_TRUE(TheRun().Memory<StatisticsMemory>().kept) << "kept from now on all the same";
        EXPECT_EQ(ReadStatisticsFile().GamesFinished(), 0);
        EXPECT_EQ(ReadBytes(kSaveFile), save);
    }
}

}  // namespace
