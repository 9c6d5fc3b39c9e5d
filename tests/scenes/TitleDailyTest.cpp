// T on the title and --daily: the board's seed of the day once the app has
// it, the formula's (ranked nowhere) without one, and a wait while the board
// is asked; the line under the menu says which.
#include <memory>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "core/DailySeed.h"
#include "core/InputState.h"
#include "core/KeptStatistics.h"
#include "core/ReplayFormat.h"
#include "platform/Keys.h"

namespace {

class TitleDailyTest : public SceneFixture {
protected:
    std::unique_ptr<TitleScene> NewTitle() {
        auto title = std::make_unique<TitleScene>(TheRun());
        title->Initialize();
        Step(*title);  // no key held from before
        return title;
    }
    static std::string LineDrawn() {
        std::string text;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawPlainText" && call.y1 > 300) text = Cp932ToUtf8(call.text);
        return text;
    }
    static int RecordedSeed() { return LoadInt32(TheRun().input->RecordingHeader() + kHeaderSeed); }
};

TEST_F(TitleDailyTest, TPlaysTheBoardsSeedWhenItHasOneAndTheFormulasOtherwise) {
    const struct {
        int kind;
        int expectedSeed;  // -1: no game starts
        const char* line;
    } cases[] = {
        {kDailyRanked, 4242, "T：デイリー（ランキング対象）"},
        {kDailyUnranked, TodaysDailySeed(), "T：デイリー（ランク外）"},
        {kDailyAsking, -1, "T：デイリー（問い合わせ中…）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TheRun().ForgetMemories();
        TitleMemory& memory = TheRun().Memory<TitleMemory>();
        memory.dailyKind = c.kind;
        memory.dailySeed = 4242;
        auto title = NewTitle();
        headless::ClearDrawLog();
        Step(*title);
        EXPECT_EQ(LineDrawn(), c.line);
        headless::SetKey(kKeyT, true);
        Step(*title);
        headless::SetKey(kKeyT, false);
        if (c.expectedSeed < 0) {
            EXPECT_EQ(title->GetNextScene(), nullptr);
            EXPECT_TRUE(memory.startDaily) << "the key waits for the answer";
        } else {
            ASSERT_NE(title->GetNextScene(), nullptr);
            EXPECT_EQ(RecordedSeed(), c.expectedSeed);
        }
    }
}

// zelm --daily with a board: the first frames come before its answer.
TEST_F(TitleDailyTest, AWaitingDailyStartsWithWhateverTheBoardAnswers) {
    const struct {
        int answer;
        int expectedSeed;
    } cases[] = {
        {kDailyRanked, 777}, {kDailyUnranked, TodaysDailySeed()},  // it did not answer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        TheRun().ForgetMemories();
        TitleMemory& memory = TheRun().Memory<TitleMemory>();
        memory.dailyKind = kDailyAsking;
        memory.startDaily = true;
        auto title = NewTitle();
        for (int frame = 0; frame < 40; ++frame) Step(*title);
        EXPECT_EQ(title->GetNextScene(), nullptr);
        memory.dailyKind = c.answer;
        memory.dailySeed = 777;
        Step(*title);
        ASSERT_NE(title->GetNextScene(), nullptr);
        EXPECT_EQ(RecordedSeed(), c.expectedSeed);
        EXPECT_FALSE(memory.startDaily);
    }
}

TEST_F(TitleDailyTest, AWaitingDailyGivesWayToAGameThePlayerStartsMeanwhile) {
    TitleMemory& memory = TheRun().Memory<TitleMemory>();
    memory.dailyKind = kDailyAsking;
    memory.startDaily = true;
    auto title = NewTitle();
    for (int frame = 0; frame < 60; ++frame) Step(*title);  // the menu slides in
    ClickAt(*title, 155, 195);                              // start
    ASSERT_NE(title->GetNextScene(), nullptr);
    EXPECT_FALSE(memory.startDaily) << "the answer must not start a daily game at the next title";
}

// The mark under the line: played today or not, the best score of the day
// and the streak, from the statistics the window keeps; none without them.
TEST_F(TitleDailyTest, TheLineTellsWhetherTodaysDailyIsPlayedItsScoreAndTheStreak) {
    const int32_t today = static_cast<int32_t>(TodaysUtcDay());
    const struct {
        const char* name;
        bool kept;
        std::vector<std::pair<int32_t, int32_t>> dailies;  // day, score
        const char* mark;                                  // "" : none drawn
    } cases[] = {
        {"a tool's title", false, {{today, 500}}, ""},
        {"none played", true, {}, "本日まだ"},
        {"yesterday's and the day before", true, {{today - 2, 900}, {today - 1, 700}}, "本日まだ・2日連続中"},
        {"today's twice, after a gap",
         true,
         {{today - 3, 100}, {today, 8000}, {today, 12345}},
         "本日済 12345点・1日連続"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TheRun().ForgetMemories();
        StatisticsMemory& statistics = TheRun().Memory<StatisticsMemory>();
        statistics.kept = c.kept;
        for (const auto& [day, score] : c.dailies) {
            GameResult game;
            game.score = score;
            game.day = day;
            game.daily = true;
            ASSERT_EQ(statistics.statistics.AddGame(game), 1);
        }
        auto title = NewTitle();
        headless::ClearDrawLog();
        Step(*title);
        std::vector<DrawCall> texts;
        for (const DrawCall& call : headless::DrawLog())
            if (call.op == "DrawPlainText" && call.y1 > 300) texts.push_back(call);
        ASSERT_EQ(texts.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(Cp932ToUtf8(texts[0].text), "T：デイリー（ランク外）");
        if (!c.kept) continue;
        // Too wide beside the line: under it, from the same left edge.
        EXPECT_EQ(Cp932ToUtf8(texts[1].text), c.mark);
        EXPECT_EQ(texts[1].x1, texts[0].x1);
        EXPECT_GT(texts[1].y1, texts[0].y1);
    }
}

TEST_F(TitleDailyTest, TheGameStartedIsCountedAsTheDailyOnlyWhenTStartedIt) {
    StatisticsMemory& statistics = TheRun().Memory<StatisticsMemory>();
    auto title = NewTitle();
    headless::SetKey(kKeyT, true);
    Step(*title);
    headless::SetKey(kKeyT, false);
    ASSERT_NE(title->GetNextScene(), nullptr);
    EXPECT_EQ(statistics.dailyDay, static_cast<int32_t>(TodaysUtcDay()));

    title = NewTitle();
    for (int frame = 0; frame < 60; ++frame) Step(*title);  // the menu slides in
    ClickAt(*title, 155, 195);                              // start
    ASSERT_NE(title->GetNextScene(), nullptr);
    EXPECT_EQ(statistics.dailyDay, -1);
}

}  // namespace
