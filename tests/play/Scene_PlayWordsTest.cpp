// What the play screen and the game-over show tell in words, read from the
// headless draw log: the level's sign and progress, the ranking's place, the
// board's answer.
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "core/FinishedGame.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "support/PlatformCalls.h"
#include "support/HeadlessSpy.h"

namespace {

// The words a frame drew, in order.
std::vector<std::string> WordsDrawn() {
    std::vector<std::string> words;
    for (const DrawCall& call : headless::DrawLog())
        if (call.op == "DrawFormattedText") words.push_back(call.text);
    return words;
}

bool Drew(const std::vector<std::string>& words, const char* utf8) {
    return std::find(words.begin(), words.end(), Utf8ToCp932(utf8)) != words.end();
}

bool DrewAnyStartingWith(const std::vector<std::string>& words, const char* utf8) {
    const std::string start = Utf8ToCp932(utf8);
    for (const std::string& w : words)
        if (w.rfind(start, 0) == 0) return true;
    return false;
}

}  // namespace

class PlayWordsTest : public PlayTest {
protected:
    // The game ended with `score`, and the show run until its words are on
    // screen; the words of that frame.
    std::vector<std::string> ShowWordsFor(int score) {
        StartGame();
        if (!RunToWaitInput()) return {};
        scene->ArrangeRules().score = score;
        EndTheGame();
        headless::SetLoggingEnabled(false);
        for (int i = 0; i < 60; ++i) Frame();
        headless::SetLoggingEnabled(true);
        headless::ClearDrawLog();
        Frame();
        return WordsDrawn();
    }
    void SetRanking(std::vector<int> scores) {
        for (int i = 0; i < kRankingSize; ++i)
            TheRun().saveData->ranking[i] = {i < (int)scores.size() ? scores[i] : 0, 1, 1, {}};
    }
};

TEST_F(PlayWordsTest, ShowTellsANewRecordAndThePlaceTaken) {
    const struct {
        const char* what;
        std::vector<int> ranking;
        int score;
        bool newRecord;
        const char* place;  // nullptr: none told
    } cases[] = {
        {"first game", {}, 500, true, "ランキング 1位"},
        {"a tie with the first stands in front", {500, 400}, 500, true, "ランキング 1位"},
        {"fourth", {9000, 8000, 7000}, 500, false, "ランキング 4位"},
        {"last place", {9000, 8000, 7000, 6000, 5000, 4000}, 4000, false, "ランキング 6位"},
        {"below the ranking", {9000, 8000, 7000, 6000, 5000, 4000}, 3999, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRanking(c.ranking);
        const std::vector<std::string> words = ShowWordsFor(c.score);
        EXPECT_EQ(Drew(words, "新記録！"), c.newRecord);
        if (c.place)
            EXPECT_TRUE(Drew(words, c.place));
        else
            EXPECT_FALSE(DrewAnyStartingWith(words, "ランキング"));
        // No board is set: nothing about one.
        EXPECT_FALSE(DrewAnyStartingWith(words, "スコアボード"));
    }
}

// The board's answer comes later, on the upload thread: the show says it is
// on its way, then what the board said, as the app writes it.
TEST_F(PlayWordsTest, ShowTellsTheBoardsAnswerWhenItComes) {
    TheRun().Memory<FinishedGameHook>().take = [](const std::vector<uint8_t>&) {
        TheRun().Memory<BoardAnswer>().state = BoardAnswer::Sending;
    };
    std::vector<std::string> words = ShowWordsFor(500);
    EXPECT_TRUE(Drew(words, "スコアボードに送っています…"));

    BoardAnswer& answer = TheRun().Memory<BoardAnswer>();
    answer.state = BoardAnswer::Answered;
    answer.line = Utf8ToCp932("スコアボード：3位（40件中）");
    headless::ClearDrawLog();
    Frame();
    words = WordsDrawn();
    EXPECT_TRUE(Drew(words, "スコアボード：3位（40件中）"));
    EXPECT_FALSE(Drew(words, "スコアボードに送っています…"));
}

// Until the sign has landed the show says nothing, and the second game's show
// does not carry the first one's answer.
TEST_F(PlayWordsTest, ShowWordsWaitForTheSignAndAreTheGamesOwn) {
    BoardAnswer& answer = TheRun().Memory<BoardAnswer>();
    answer.state = BoardAnswer::Answered;
    answer.line = Utf8ToCp932("スコアボード：3位（40件中）");
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    EndTheGame();
    headless::ClearDrawLog();
    Frame();
    EXPECT_FALSE(DrewAnyStartingWith(WordsDrawn(), "ランキング"));
    EXPECT_FALSE(DrewAnyStartingWith(WordsDrawn(), "新記録"));
    for (int i = 0; i < 60; ++i) Frame();
    headless::ClearDrawLog();
    Frame();
    EXPECT_TRUE(Drew(WordsDrawn(), "ランキング 1位"));
    EXPECT_FALSE(DrewAnyStartingWith(WordsDrawn(), "スコアボード"));
}

TEST_F(PlayWordsTest, LevelSignShowsForAboutASecondWhenTheLevelRises) {
    StartGame();
    ASSERT_TRUE(RunToWaitInput());
    auto signShown = [] { return DrewAnyStartingWith(WordsDrawn(), "レベル"); };

    // A vanish that does not reach the next level: no sign.
    scene->ArrangeRules().vanishedCount = 24;
    scene->ArrangeRules().state = kStateVanishing;
    scene->StateVanishing();
    ASSERT_EQ(scene->Rules().level, 1);
    scene->ArrangeRules().state = kStateWaitInput;
    for (int i = 0; i < 3; ++i) {
        headless::ClearDrawLog();
        Frame();
        EXPECT_FALSE(signShown());
    }
    EXPECT_TRUE(Drew(WordsDrawn(), "あと1"));

    // The level rises (two levels at once): one sign with the new level.
    scene->ArrangeRules().vanishedCount = 55;
    scene->ArrangeRules().state = kStateVanishing;
    scene->StateVanishing();
    ASSERT_EQ(scene->Rules().level, 3);
    scene->ArrangeRules().state = kStateWaitInput;
    int framesShown = 0;
    for (int i = 0; i < 100; ++i) {
        headless::ClearDrawLog();
        Frame();
        if (!signShown()) continue;
        EXPECT_TRUE(Drew(WordsDrawn(), "レベル 3"));
        ASSERT_EQ(framesShown, i) << "the sign shows in one run from the rise";
        ++framesShown;
    }
    EXPECT_GE(framesShown, 30);
    EXPECT_LE(framesShown, 50);
    EXPECT_TRUE(Drew(WordsDrawn(), "あと20"));
}
