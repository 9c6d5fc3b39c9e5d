// T on the title and --daily: the board's seed of the day once the app has
// it, the formula's (ranked nowhere) without one, and a wait while the board
// is asked; the line under the menu says which.
#include <memory>

#include "SceneFixture.h"
#include "core/DailySeed.h"
#include "core/InputState.h"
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

}  // namespace
