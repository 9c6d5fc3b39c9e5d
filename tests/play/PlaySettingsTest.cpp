// "zelm.ini": the replay rule at every finished game, the gauge colours once per run.
#include <filesystem>
#include <fstream>

#include "PlayTestSupport.h"
#include "core/InputState.h"
#include "core/SaveData.h"
#include "scenes/Scene_Ending.h"
#include "support/HeadlessSpy.h"

namespace fs = std::filesystem;

namespace {

void WriteIni(const char* text) {
    if (text == nullptr) {
        fs::remove("zelm.ini");
        return;
    }
    std::ofstream("zelm.ini", std::ios::trunc) << text;
}

int SavedReplays() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("Replay"))
        if (entry.path().extension() == ".rpy") ++n;
    return n;
}

unsigned int BarColor(int x1) {
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawRectangle" && call.x1 == x1) return call.color;
    ADD_FAILURE() << "no bar at x " << x1;
    return 0;
}

}  // namespace

TEST_F(PlayTest, FinishGameKeepsTheReplayByTheRuleOfTheSettingsFile) {
    const char* byScore = "[REPLAY_SAVE]\nrankin_only=0\nmin_score=10000\n";
    const struct {
        const char* ini;
        int rankingFull;  // six games of 20000 already ranked
        int score;
        int saved;
    } cases[] = {
        {nullptr, 0, 500, 1},                                        // no file: a ranked game keeps its replay
        {nullptr, 1, 500, 0},                                        // ... any other game loses it, whatever the score
        {nullptr, 1, 20000, 1},                                      // equal to the sixth score: ranked
        {byScore, 0, 9999, 0},                                       // by score: ranked, but below the minimum
        {byScore, 1, 10000, 1},                                      // not ranked, but enough points
        {"[replay_save]\nRANKIN_ONLY = 0\nMin_Score=0\n", 1, 0, 1},  // keys without regard to case
        {"[REPLAY_SAVE]\nrankin_only=5\n", 1, 90000, 1},             // 5 behaves as 1
        {"[REPLAY_SAVE]\nrankin_only=5\nmin_score=0\n", 1, 500, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        WriteIni(c.ini);
        fs::remove_all("Replay");
        fs::create_directory("Replay");
        *TheRun().saveData = SaveData();
        if (c.rankingFull)
            for (RankingRecord& r : TheRun().saveData->ranking) r.score = 20000;
        StartGame();
        ASSERT_TRUE(RunToWaitInput());
        scene->ArrangeRules().score = c.score;
        scene->ArrangeRules().maxChain = 3;
        scene->ArrangeRules().level = 2;

        scene->FinishGame();
        EXPECT_EQ(SavedReplays(), c.saved);
        EXPECT_FALSE(fs::exists("Replay/ReplayData.tmp"));
        EXPECT_EQ(TheRun().saveData->gamesPlayed, 1);
        EXPECT_TRUE(fs::exists("savedata.dat"));
        EXPECT_NE(dynamic_cast<EndingScene*>(scene->PendingScene()), nullptr);
    }
}

TEST_F(PlayTest, FinishGameRecordsTheResultAndTheSpecialGameFlagBeforeWriting) {
    TheRun().saveData->gamesPlayed = 12;
    StartGame();
    ASSERT_EQ(scene->Rules().specialGame, 1);
    ASSERT_TRUE(RunToWaitInput());
    scene->ArrangeRules().score = 4321;
    scene->ArrangeRules().maxChain = 5;
    scene->ArrangeRules().level = 3;
    scene->FinishGame();
    EXPECT_EQ(TheRun().saveData->gamesPlayed, 13);
    EXPECT_EQ(TheRun().saveData->specialGamePlayed, 1);
    EXPECT_EQ(TheRun().saveData->ranking[0].score, 4321);
    EXPECT_EQ(TheRun().saveData->ranking[0].maxChain, 5);
    EXPECT_EQ(TheRun().saveData->ranking[0].level, 3);

    SaveData onDisk;
    ASSERT_EQ(onDisk.Read(), 1);
    EXPECT_EQ(onDisk.specialGamePlayed, 1);
    EXPECT_EQ(onDisk.gamesPlayed, 13);
    EXPECT_EQ(onDisk.ranking[0].score, 4321);
}

TEST_F(PlayTest, GaugeColoursAreReadOncePerRun) {
    StartGame();
    Frame();
    EXPECT_EQ(BarColor(63), MakeColor(255, 150, 0));
    EXPECT_EQ(BarColor(90), MakeColor(20, 234, 239));

    WriteIni("[gauge_color]\nmain_r=1\nmain_g=2\nmain_b=3\nsub_r=300\nsub_g=5x\nsub_b=-6\n");
    headless::ClearDrawLog();
    StartGame();
    Frame();
    EXPECT_EQ(BarColor(63), MakeColor(255, 150, 0));  // kept from the first read

    TheRun().Memory<GaugeColors>() = GaugeColors();  // as at the next start of the program
    StartGame();
    headless::ClearDrawLog();
    Frame();
    EXPECT_EQ(BarColor(63), MakeColor(1, 2, 3));
    EXPECT_EQ(BarColor(90), MakeColor(255, 234, 0));  // held to 0..255; junk ("5x") takes the default
}
