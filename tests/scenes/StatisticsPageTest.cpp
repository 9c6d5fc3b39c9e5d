// The statistics page: its plots' scales and labels from the statistics
// (none, one game, many, the largest numbers), the daily calendar, and the
// page opened by S and the ranking's button, closed by every way it has,
// in both languages, only where the statistics are kept.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "core/InputState.h"
#include "core/KeptStatistics.h"
#include "core/PointerSteering.h"
#include "core/ReplayFormat.h"
#include "core/SceneRunner.h"
#include "objects/ImageButton.h"
#include "platform/Keys.h"
#include "platform/Language.h"
#include "scenes/StatisticsPage.h"
#include "scenes/StatisticsPlots.h"
#include "support/MoCatalogue.h"

namespace {

// The page's fill colours, repeated here because the draw log has no other mark to tell one plot's
// bars from another's. Bars matches them exactly, so a colour changed on the page alone makes the
// bar lists come back empty.
constexpr unsigned int kScoreBar = MakeColor(236, 138, 40);
constexpr unsigned int kLevelBar = MakeColor(70, 150, 90);
constexpr unsigned int kChainBar = MakeColor(122, 58, 122);
constexpr unsigned int kDayPlayed = MakeColor(240, 160, 60);
constexpr unsigned int kDayStreak = MakeColor(208, 72, 32);
// Days are counted from the Unix epoch, a Thursday. 20000 mod 7 is 1, which gives the Friday.
// Passing a fixed day to the page keeps the calendar's expected cells independent of the clock.
constexpr int32_t kToday = 20000;  // 2024-10-04, a Friday

// The plot areas, as the page places its panels.
struct Area {
    // Edges in screen pixels. The left edge is the column of the axis itself, so bars start at
    // left + 1 at the earliest, while they may touch top, right and bottom.
    int left, top, right, bottom;
};
// 520 by 140 pixels. The two lower plots are both 228 by 114, which lets the first case below use
// one bin width for both.
constexpr Area kScoreArea{80, 92, 600, 232};
constexpr Area kLevelArea{72, 294, 300, 408};
constexpr Area kChainArea{374, 294, 602, 408};

// The step is the smallest round one that covers the maximum in at most mostTicks steps. For 1234
// in 4, a step of 200 would need 7 ticks, so it is 500 with 3 ticks and a top of 1500.
TEST(StatisticsPlotsTest, ScalesGoUpInRoundStepsAndLabelsStayShort) {
    const struct {
        int64_t max;
        int mostTicks;
        int64_t step, top;
    } scales[] = {
        {1, 4, 1, 1},
        {4, 4, 1, 4},
        {5, 4, 2, 6},
        {1234, 4, 500, 1500},
        {10, 5, 2, 10},
        {10000, 5, 2000, 10000},
        {2147483647, 4, 1000000000, 3000000000LL},
        {INT64_MAX / 2, 4, 2000000000000000000LL, 6000000000000000000LL},
        {0, 4, 1, 1},  // nothing yet: one step of one
    };
    // The largest row, INT64_MAX / 2 or about 4.6e18, needs 5 steps of 1e18, so it goes up to 2e18
    // and a top of 6e18, which still fits in int64_t.
    for (const auto& s : scales) {
        const AxisScale scale = RoundScale(s.max, s.mostTicks);
        EXPECT_EQ(scale.step, s.step) << s.max;
        EXPECT_EQ(scale.top, s.top) << s.max;
        // The top lies a whole number of steps above zero, so the last tick falls exactly on the
        // upper edge of the plot.
        EXPECT_EQ(scale.ticks * scale.step, scale.top) << s.max;
        EXPECT_LE(scale.ticks, s.mostTicks) << s.max;
    }
    // Four digits still stand in full in the short form, and the letters begin with five: 9999
    // stays, 25000 becomes 25k. T is the last unit, so INT64_MAX keeps seven digits before it
    // instead of moving on to a larger one.
    const struct {
        int64_t value;
        const char *shortText, *grouped;
    } numbers[] = {
        {0, "0", "0"},
        {950, "950", "950"},
        {9999, "9999", "9,999"},
        {25000, "25k", "25,000"},
        {150000, "150k", "150,000"},
        {1500000, "1.5M", "1,500,000"},
        {2147483647, "2.1G", "2,147,483,647"},
        {INT64_MAX, "9223372T", "9,223,372,036,854,775,807"},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(ShortNumber(n.value), n.shortText);
        EXPECT_EQ(GroupedNumber(n.value), n.grouped);
    }
    // INT64_MIN has no positive counterpart in int64_t, so grouping it by simply negating the
    // value first would overflow.
    EXPECT_EQ(GroupedNumber(INT64_MIN), "-9,223,372,036,854,775,808");
}

// Kept and Add fill the statistics in the run's memory, Drawn renders a page into a fresh log, and
// the readers below pick texts and bars out of that log by place and colour. Press, ShowRanking
// and NewTitle drive a whole title scene instead of a bare page.
class StatisticsPageTest : public SceneFixture {
protected:
    StatisticsPageTest() {
        // Sizes for the images the page and the title use. With tabs of 160 by 40, the steering
        // centre of 104, 28 checked further down means a tab from 24, 8 to 184, 48.
        headless::SetImageSizeForPath("grp\\stats.dat", 640, 480);
        for (const char* name : {"stats_tab1", "stats_tab1_on", "stats_tab2", "stats_tab2_on"})
            headless::SetImageSizeForPath(std::string("grp\\") + name + ".dat", 160, 40);
        headless::SetImageSizeForPath("grp\\stats_close.dat", 140, 40);
        headless::SetImageSizeForPath("grp\\stats_close_on.dat", 140, 40);
        headless::SetImageSizeForPath("grp\\menu_stats.dat", 140, 44);
        headless::SetImageSizeForPath("grp\\menu_stats_on.dat", 140, 44);
        headless::SetImageSizeForPath("grp\\menu_exit.dat", 92, 44);
        headless::SetImageSizeForPath("grp\\menu_exit_on.dat", 92, 44);
        std::filesystem::create_directories(services.Dir() / "dat" / "en");
        // Only the strings that the language test compares are translated. "%s回" becomes a bare
        // "%s", which is why a count reads "1回" in Japanese and "1" in English. The stream is a
        // temporary, so the file is closed and complete at the end of this statement, before a
        // test asks for English.
        std::ofstream(services.Dir() / "dat" / "en" / "zelm.mo", std::ios::binary) << MoBytes({
            {"まだ記録がありません", "No records yet"},
            {"終えたゲーム", "Games finished"},
            {"%s回", "%s"},
            {"スコアの推移", "Scores over time"},
        });
        // Most expected texts below are the Japanese ones, so each test starts from that language
        // whatever ran before it.
        SetLanguage("ja");
    }
    ~StatisticsPageTest() override {
        // Language and bindings are set through free functions and outlive the fixture. Without
        // this reset, the keys bound in one test would still act in the next.
        SetLanguage("ja");
        SetBindings(Bindings());
    }

    // Sets the kept flag on each call, so Add, which goes through here, also marks the statistics
    // as kept. Kept() alone after ForgetMemories gives a new player: statistics kept, no games in
    // them.
    static PlayerStatistics& Kept(bool kept = true) {
        StatisticsMemory& memory = TheRun().Memory<StatisticsMemory>();
        memory.kept = kept;
        return memory.statistics;
    }
    // The default of 2400 frames is one minute of play: further down, 2400 * 61 frames read as one
    // hour and one minute. The assertion returns from this helper only, so a refused game marks
    // the test as failed but does not stop it.
    static void Add(int32_t score, int32_t chain, int32_t level, int32_t day = kToday, bool daily = false,
                    int64_t frames = 2400) {
        GameResult game;
        game.score = score;
        game.maxChain = chain;
        game.level = level;
        game.day = day;
        game.daily = daily;
        game.frames = frames;
        ASSERT_EQ(Kept().AddGame(game), 1);
    }

    static std::vector<DrawCall> Drawn(const StatisticsPage& page) {
        // The log gathers everything drawn, so it is emptied first. What is returned then belongs
        // to this one Render.
        headless::ClearDrawLog();
        page.Render(TestCanvas());
        return headless::DrawLog();
    }
    // Takes texts by the point where they start, in a box whose right and lower edges are
    // excluded. A text that starts outside and runs in is not found. The order is the order of
    // drawing, so the expected lists depend on it too. Logged texts are in code page 932 and are
    // converted to match the UTF-8 literals here.
    static std::vector<std::string> TextsIn(const std::vector<DrawCall>& log, int x1, int y1, int x2, int y2) {
        std::vector<std::string> texts;
        for (const DrawCall& call : log)
            if (call.op == "DrawFormattedText" && call.x1 >= x1 && call.x1 < x2 && call.y1 >= y1 && call.y1 < y2)
                texts.push_back(Cp932ToUtf8(call.text));
        return texts;
    }
    static std::vector<std::string> AllTexts(const std::vector<DrawCall>& log) {
        // Bounds far beyond the 640 by 480 screen, so that a text placed off the page is listed as
        // well.
        return TextsIn(log, -10000, -10000, 10000, 10000);
    }
    // Filled and outlined rectangles both count, in the order drawn.
    static std::vector<DrawCall> Bars(const std::vector<DrawCall>& log, unsigned int color) {
        std::vector<DrawCall> bars;
        for (const DrawCall& call : log)
            if (call.op == "DrawRectangle" && call.color == color) bars.push_back(call);
        return bars;
    }
    // The value labels left of an area, bottom up, and the labels under it, left to right.
    static std::vector<std::string> ValueLabels(const std::vector<DrawCall>& log, const Area& a) {
        // For the score plot this is x from 20 to 79 and y from 82 to 233. The 10 pixels above the
        // top take in the label of the highest tick, and the box ends before the row of labels
        // under the axis at bottom + 5.
        return TextsIn(log, a.left - 60, a.top - 10, a.left, a.bottom + 2);
    }
    static std::vector<std::string> CountLabels(const std::vector<DrawCall>& log, const Area& a) {
        // The box is a single pixel high: labels under a plot must start exactly 5 pixels below
        // it. The 20 pixels on either side leave room for labels that reach past the ends of the
        // axis.
        return TextsIn(log, a.left - 20, a.bottom + 5, a.right + 20, a.bottom + 6);
    }
    // Nothing drawn outside the card, no text running off its right edge.
    static void ExpectOnTheCard(const std::vector<DrawCall>& log) {
        for (const DrawCall& call : log) {
            if (call.op == "DrawRectangle") {
                // The corners are put in order first, as a rectangle may be given from either end.
                EXPECT_GE(std::min(call.x1, call.x2), 8);
                EXPECT_LE(std::max(call.x1, call.x2), 632);
                EXPECT_GE(std::min(call.y1, call.y2), 4);
                EXPECT_LE(std::max(call.y1, call.y2), 476);
            } else if (call.op == "DrawFormattedText") {
                // For a text the log's image field holds the font handle. The width is measured on
                // the logged bytes, before any conversion to UTF-8, because those are what was
                // drawn.
                const int width = TheRun().platform->GetTextWidth(call.text.c_str(), call.image);
                EXPECT_GE(call.x1, 12) << Cp932ToUtf8(call.text);
                EXPECT_LE(call.x1 + width, 628) << Cp932ToUtf8(call.text);
                EXPECT_GE(call.y1, 4) << Cp932ToUtf8(call.text);
                // Bounds where the text starts, not where it ends: 460 leaves 16 pixels for the
                // line above the 476 allowed to rectangles.
                EXPECT_LE(call.y1, 460) << Cp932ToUtf8(call.text);
            }
        }
    }
    // Each bar must also be at least one pixel wide and high, so even the smallest value stays
    // visible. An empty list passes, so callers check the number of bars separately where it
    // matters.
    static void ExpectInside(const std::vector<DrawCall>& bars, const Area& a) {
        for (const DrawCall& bar : bars) {
            EXPECT_GT(bar.x1, a.left);
            EXPECT_LE(bar.x2, a.right);
            EXPECT_LT(bar.x1, bar.x2);
            EXPECT_GE(bar.y1, a.top);
            EXPECT_LE(bar.y2, a.bottom);
            EXPECT_LT(bar.y1, bar.y2);
        }
    }

    // Callers fill the statistics before this, so that the title is built with them in place.
    std::unique_ptr<TitleScene> NewTitle() {
        auto title = std::make_unique<TitleScene>(TheRun());
        title->Initialize();
        Step(*title);  // no key held from before
        return title;
    }
    // One frame with the key down and one with it up, so the same key can be pressed again
    // straight away as a new press. If the scene ends in the first frame, the second is not run
    // and the result is 0.
    int Press(Scene& scene, int key) {
        headless::SetKey(key, true);
        const int alive = Step(scene);
        headless::SetKey(key, false);
        return alive && Step(scene);
    }
    // Waits for the menu, clicks its ranking entry, then steps until the ranking has fully
    // arrived, for at most 200 frames, so a ranking that does not come fails instead of hanging.
    // The assertion leaves only this helper, not the calling test.
    void ShowRanking(TitleScene& title) {
        for (int frame = 0; frame < 60; ++frame) Step(title);  // the menu slides in
        ClickAt(title, 155, 275);
        for (int frame = 0; frame < 200 && title.rankingState != kRankingShown; ++frame) Step(title);
        ASSERT_EQ(title.rankingState, kRankingShown);
    }
};

// A hundred games' statistics, counted on to 2^31 - 1 games as long as a
// game can be, through the file's bytes (see the byte table in
// PlayerStatistics.cpp): the score curve then has 256 points of 2^23 games,
// the newest one short.
PlayerStatistics Largest(const PlayerStatistics& hundredGames) {
    // Starting from real encoded bytes keeps the fields that are not overwritten below, such as
    // the best score and the last hundred scores, consistent with the games that were added.
    const std::vector<uint8_t> hundred = hundredGames.Encode();
    // 440 bytes come before the recent scores, which take 4 bytes for each of the hundred games.
    // All that follows, the score history and the checksum, is cut off here and written anew.
    const size_t recentEnd = 440 + 4 * 100;
    std::vector<uint8_t> bytes(hundred.begin(), hundred.begin() + recentEnd);
    // The offsets need not suit the type's alignment, as with the 64-bit value at 12, so the bytes
    // are copied instead of written through a cast pointer. Both lambdas ask for data() on each
    // call and so stay valid after the resize below moves the storage.
    const auto put32 = [&bytes](size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
    const auto put64 = [&bytes](size_t at, int64_t v) { std::memcpy(bytes.data() + at, &v, 8); };
    put32(8, INT32_MAX);
    // The first factor is widened so that the product is worked out in 64 bits. In 32 it would
    // overflow.
    put64(12, int64_t{INT32_MAX} * (kMaxReplayBytes / kFrameRecordSize));
    // Four bytes a bin. Levels start at 1, so level 3 has index 2, while chains start at 0 and
    // chain 2 has index 2 as well. The hundred games added by the callers all lie in these two
    // bins, so the bins agree with the new total of games.
    put32(32 + 4 * 2, INT32_MAX);   // level 3
    put32(288 + 4 * 2, INT32_MAX);  // chain 2
    // The number of history points, which must match the 256 records written below.
    put32(432, 256);
    // Sixteen bytes a point (day, games, and a 64-bit sum of scores) and four for the checksum at
    // the end.
    bytes.resize(recentEnd + 16 * 256 + 4);
    for (size_t i = 0; i < 256; ++i) {
        // 256 * 2^23 is 2^31, one more than the total written at offset 8, so the last point holds
        // one game fewer and the sum is exactly INT32_MAX.
        const int32_t games = (1 << 23) - (i == 255 ? 1 : 0);
        put32(recentEnd + 16 * i, kToday);
        put32(recentEnd + 16 * i + 4, games);
        // Each game scored 7, as the callers added them, so each point's average is 7 as well.
        put64(recentEnd + 16 * i + 8, int64_t{games} * 7);
    }
    // Covers every byte but its own four, so it has to be worked out after the last change to the
    // others.
    put32(bytes.size() - 4, static_cast<int32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size() - 4))));
    PlayerStatistics::Decoded read = PlayerStatistics::Decode(bytes);
    // An expectation and not an assertion: the fatal kind returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(read.fault, "");
    return read.statistics;
}

// Both ends are included: Numbers(0, 10, 2) gives 0, 2, 4, 6, 8, 10.
std::vector<std::string> Numbers(int from, int to, int every = 1) {
    std::vector<std::string> labels;
    for (int n = from; n <= to; n += every) labels.push_back(std::to_string(n));
    return labels;
}

// Each case draws both tabs, then compares the plots' labels and bars on the second. The small
// cases show the least a plot covers: ten games, ten levels, ten chain lengths.
TEST_F(StatisticsPageTest, ThePlotsScaleToTheirDataAndStayOnThePage) {
    const struct Case {
        const char* name;
        std::function<void()> fill;
        // An empty scoreValues leaves that axis unchecked. The other three lists are compared in
        // every case.
        std::vector<std::string> scoreValues, scoreCounts, levelCounts, chainCounts;
        size_t scoreBars;  // 0: as many as the history has points
    } cases[] = {
        {"one game",
         [] { Add(1234, 2, 3); },
         {"0", "500", "1000", "1500"},
         Numbers(0, 10, 2),
         Numbers(1, 10),
         Numbers(0, 9),
         1},
        {"many games",
         [] {
             // 7919 shares no factor with 100000, so the 10000 scores are all different and spread
             // over the range. The largest product, 9999 * 7919, is about 79 million and fits in
             // an int. Levels run from 1 to 40 and chains from 0 to 24.
             for (int i = 0; i < 10000; ++i) Add(i * 7919 % 100000, i % 25, 1 + i % 40);
         },
         {},
         {"0", "2000", "4000", "6000", "8000", "10k"},
         {"1", "5", "10", "15", "20", "25", "30", "35", "40"},
         {"0", "5", "10", "15", "20"},
         0},
        {"the largest numbers",
         [] {
             // The scores add up to about 2.1e15, far past 32 bits, and level and chain lie beyond
             // the last numbered bin, so both land in the open ones, 64+ and 31+.
             for (int i = 0; i < 1000000; ++i) Add(INT32_MAX, INT32_MAX, INT32_MAX, kToday, false, 1 << 20);
         },
         {"0", "1G", "2G", "3G"},
         {"0", "200k", "400k", "600k", "800k", "1M"},
         // The open bin's label takes the place of the one that would run into it.
         {"1", "10", "20", "30", "40", "50", "64+"},
         {"0", "5", "10", "15", "20", "25", "31+"},
         0},
        {"as many games as a file can hold",
         [] {
             // Score 7, chain 2 and level 3 are the values Largest builds on. Other ones would
             // leave its bins and averages out of step with these games.
             for (int i = 0; i < 100; ++i) Add(7, 2, 3);
             Kept() = Largest(Kept());
         },
         {"0", "2", "4", "6", "8"},
         {"0", "500M", "1G", "1.5G", "2G"},
         Numbers(1, 10),
         Numbers(0, 9),
         256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the games of the case before, which would otherwise be counted in this one.
        TheRun().ForgetMemories();
        c.fill();
        StatisticsPage page(TheRun(), kToday);
        ASSERT_FALSE(page.Empty());
        ExpectOnTheCard(Drawn(page));  // the numbers and the calendar
        // Held for a single Update, enough to switch from the numbers to the plots.
        headless::SetKey(kKeyRight, true);
        page.Update();
        headless::SetKey(kKeyRight, false);
        ASSERT_EQ(page.Tab(), 1);
        const std::vector<DrawCall> log = Drawn(page);
        ExpectOnTheCard(log);

        if (!c.scoreValues.empty()) {
            EXPECT_EQ(ValueLabels(log, kScoreArea), c.scoreValues);
        }
        // The count axis ends at the number of games, not at a rounded top: 2147483647 games in
        // steps of 500M are labelled up to 2G, as 2.5G would lie past the last game.
        EXPECT_EQ(CountLabels(log, kScoreArea), c.scoreCounts);
        EXPECT_EQ(CountLabels(log, kLevelArea), c.levelCounts);
        EXPECT_EQ(CountLabels(log, kChainArea), c.chainCounts);

        const std::vector<DrawCall> scoreBars = Bars(log, kScoreBar);
        const std::vector<ScorePoint>& history = Kept().ScoreHistory();
        // The history joins games into points as it grows, so for long histories the number of
        // bars is taken from it. Even 256 points fit: the plot has 519 pixels beside the axis,
        // about two for each.
        EXPECT_EQ(scoreBars.size(), c.scoreBars ? c.scoreBars : history.size());
        ExpectInside(scoreBars, kScoreArea);
        // Side by side in the order played, none over another.
        for (size_t i = 1; i < scoreBars.size(); ++i) EXPECT_GE(scoreBars[i].x1, scoreBars[i - 1].x2);
        const std::vector<DrawCall> levelBars = Bars(log, kLevelBar);
        const std::vector<DrawCall> chainBars = Bars(log, kChainBar);
        ExpectInside(levelBars, kLevelArea);
        ExpectInside(chainBars, kChainArea);
        // The highest bin reaches the top of its scale exactly when its count is a round number.
        if (std::string(c.name) == "one game") {
            // One game of ten the plot has room for: a tenth of the width, 1234 of 1500 in height.
            EXPECT_EQ(scoreBars[0].x1, kScoreArea.left + 1);
            // 519 / 10 is 51 in whole pixels, so the bar runs from 81 to 132.
            EXPECT_EQ(scoreBars[0].x2, kScoreArea.left + 1 + (kScoreArea.right - kScoreArea.left - 1) / 10);
            // Multiplied before dividing, to keep the fraction until the end: 1234 * 140 / 1500 is
            // 115, so the bar starts at 232 - 115 = 117.
            EXPECT_EQ(scoreBars[0].y1, kScoreArea.bottom - 1234 * (kScoreArea.bottom - kScoreArea.top) / 1500);
            ASSERT_EQ(levelBars.size(), 1u);
            EXPECT_EQ(levelBars[0].y1, kLevelArea.top);  // one game of one
            // 227 / 10 is 22, which puts the third bin near 72 + 1 + 44 = 117. The unrounded
            // offset is 45.4, hence the tolerance of 2 below. The chain plot is as wide, so the
            // same width serves it.
            const int binWidth = (kLevelArea.right - kLevelArea.left - 1) / 10;
            EXPECT_NEAR(levelBars[0].x1, kLevelArea.left + 1 + 2 * binWidth, 2) << "level 3 is the third bin";
            ASSERT_EQ(chainBars.size(), 1u);
            EXPECT_NEAR(chainBars[0].x1, kChainArea.left + 1 + 2 * binWidth, 2) << "chain 2 is the third bin";
        }
        if (std::string(c.name) == "the largest numbers") {
            ASSERT_EQ(levelBars.size(), 1u);
            // 64 bins share 227 pixels, about 3.5 each, so the last one starts some 4 pixels
            // before the right edge.
            EXPECT_GT(levelBars[0].x1, kLevelArea.right - 8) << "in the open bin, last";
            // A million games on a scale that ends at 1M: the bar fills the full height and starts
            // at the plot's top, 294.
            EXPECT_EQ(levelBars[0].y1, kLevelArea.bottom - 1000000 * (kLevelArea.bottom - kLevelArea.top) / 1000000);
        }
    }
}

// The numbers are on the tab a new page starts with, so no key is needed here.
TEST_F(StatisticsPageTest, TheNumbersTabSaysEveryNumberInFullWhateverItsSize) {
    const struct {
        const char* name;
        // -1 stands for the statistics made by Largest. The loop that adds games then does
        // nothing, and the case's frames are not used.
        int games;
        int32_t score;
        int64_t frames;
        std::vector<std::string> values;  // games, time, best, chain, level, last 10, last 100
    } cases[] = {
        {"one game", 1, 1234, 2400 * 61, {"1回", "1時間01分", "1,234", "2", "3", "1,234", "1,234"}},
        {"a million games of the highest score",
         1000000,
         INT32_MAX,
         1 << 20,
         {"1,000,000回", "7,281,777時間46分", "2,147,483,647", "2", "3", "2,147,483,647", "2,147,483,647"}},
        // The most a file can hold, as long as every game can be: the time has no room beside its label.
        {"2^31 - 1 games of the longest length",
         -1,
         7,
         0,
         {"2,147,483,647回", "333,599,967,271時間26分", "7", "2", "3", "7", "7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TheRun().ForgetMemories();
        if (c.games < 0) {
            for (int i = 0; i < 100; ++i) Add(c.score, 2, 3);
            Kept() = Largest(Kept());
        }
        for (int i = 0; i < c.games; ++i) Add(c.score, 2, 3, kToday, false, c.frames);
        StatisticsPage page(TheRun(), kToday);
        const std::vector<DrawCall> log = Drawn(page);
        // Right-aligned in the numbers panel, one a row.
        EXPECT_EQ(TextsIn(log, 130, 90, 304, 420), c.values);
        ExpectOnTheCard(log);
        // No two texts over each other.
        std::vector<DrawCall> texts;
        for (const DrawCall& call : log)
            if (call.op == "DrawFormattedText") texts.push_back(call);
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const auto right = [](const DrawCall& t) {
                    return t.x1 + TheRun().platform->GetTextWidth(t.text.c_str(), t.image);
                };
                // Two texts are apart if one starts at least 12 pixels below the other, or if one
                // ends before the other begins. Touching edges are allowed.
                const bool apart = texts[i].y1 + 12 <= texts[j].y1 || texts[j].y1 + 12 <= texts[i].y1 ||
                                   right(texts[i]) <= texts[j].x1 || right(texts[j]) <= texts[i].x1;
                EXPECT_TRUE(apart) << Cp932ToUtf8(texts[i].text) << " / " << Cp932ToUtf8(texts[j].text);
            }
    }
}

TEST_F(StatisticsPageTest, ANewPlayerSeesAFriendlyPageAndNoEmptyAxes) {
    TheRun().ForgetMemories();
    // Creates the statistics with nothing in them, marked as kept.
    Kept();
    StatisticsPage page(TheRun(), kToday);
    EXPECT_TRUE(page.Empty());
    // First with Right held, then with it released, so neither the press nor the release may
    // switch the tab.
    for (int key : {kKeyRight, 0}) {  // and no tab to switch to
        headless::SetKey(kKeyRight, key != 0);
        page.Update();
        const std::vector<DrawCall> log = Drawn(page);
        const std::vector<std::string> texts = AllTexts(log);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], "まだ記録がありません");
        for (const std::string& text : texts) EXPECT_NE(text, "0") << "an axis label";
        // The calendar's colour is among them: its key square would be found too, so the calendar
        // as a whole is absent and not just without played days.
        for (unsigned int color : {kScoreBar, kLevelBar, kChainBar, kDayPlayed}) EXPECT_TRUE(Bars(log, color).empty());
        ExpectOnTheCard(log);
        std::vector<SteeringTarget> targets;
        page.SteeringTargets(targets);
        EXPECT_EQ(targets.size(), 1u) << "only the close button";
    }
    headless::SetKey(kKeyRight, false);
    EXPECT_EQ(page.Tab(), 0);
}

TEST_F(StatisticsPageTest, TheCalendarMarksThePlayedDaysAndTheStreaks) {
    const struct {
        // The running streak has its own colour, and days of older runs count as played. In the
        // first case the four days from -20 to -17 are played cells and the three up to today are
        // streak cells.
        const char* name;
        std::vector<int32_t> dailyDays;  // before today: negative
        int played, streak;              // cells of each colour
        std::vector<std::string> words;
    } cases[] = {
        {"today and the two days before, after an older run of four",
         {-20, -19, -18, -17, -2, -1, 0},
         4,
         3,
         {"いまの連続：3日", "最長の連続：4日", "デイリーのゲーム：7回"}},
        // A streak stands while today's daily game is still to play.
        {"up to yesterday", {-2, -1}, 0, 2, {"いまの連続：2日", "最長の連続：2日", "デイリーのゲーム：2回"}},
        {"long ago, before the calendar's weeks",
         {-400},
         0,
         0,
         {"いまの連続：0日", "最長の連続：1日", "デイリーのゲーム：1回"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TheRun().ForgetMemories();
        // Only games marked as daily count for the calendar's words, so the flag is set here,
        // unlike in the other tests.
        for (int32_t before : c.dailyDays) Add(500, 1, 1, kToday + before, true);
        StatisticsPage page(TheRun(), kToday);
        const std::vector<DrawCall> log = Drawn(page);
        // And each colour's square in the key under the grid.
        EXPECT_EQ(Bars(log, kDayPlayed).size(), static_cast<size_t>(c.played + 1));
        EXPECT_EQ(Bars(log, kDayStreak).size(), static_cast<size_t>(c.streak + 1));
        const std::vector<std::string> texts = TextsIn(log, 316, 250, 616, 430);
        EXPECT_EQ(texts, c.words);
        // Today outlined, in the last column, in its weekday's row (Friday: the sixth).
        int outlines = 0;
        for (const DrawCall& call : log) {
            // The outline is told from the cells by being unfilled, and by its colour from other
            // frames.
            if (call.op != "DrawRectangle" || call.filled || call.color != MakeColor(58, 30, 8)) continue;
            ++outlines;
            // The grid starts at 58 + 54 = 112 and its rows are 16 pixels apart. Friday is row 5
            // counted from Sunday as 0, and the outline lies 2 pixels outside the cell: 112 + 80 -
            // 2 = 190.
            EXPECT_EQ(call.y1, 58 + 54 + 5 * 16 - 2);
            // Columns are 16 apart too, with a gap of 2 that the last one does without, so the
            // grid is kCalendarWeeks * 16 - 2 wide and centred in a panel of 300.
            EXPECT_EQ(call.x1, 316 + (300 - (kCalendarWeeks * 16 - 2)) / 2 + (kCalendarWeeks - 1) * 16 - 2);
        }
        EXPECT_EQ(outlines, 1);
    }
}

TEST_F(StatisticsPageTest, SOpensThePageAndEveryWayOfClosingItLeavesTheTitleRunning) {
    const struct {
        const char* name;
        // Each way works on the title, not on the page, so the test also covers how the title
        // hands input on.
        std::function<void(Scene&)> close;
    } ways[] = {
        {"S again", [this](Scene& s) { Press(s, kKeyS); }},
        {"R, the pad's Back", [this](Scene& s) { Press(s, kKeyR); }},
        {"X, the pad's B", [this](Scene& s) { Press(s, kKeyX); }},
        {"a right click",
         [this](Scene& s) {
             // Mouse button 2 is the right one: a frame with it down, then one with it up.
             Step(s, 320, 240, 2);
             Step(s, 320, 240, 0);
         }},
        {"the close button", [this](Scene& s) { ClickAt(s, 320, 454); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TheRun().ForgetMemories();
        Add(1000, 1, 1);
        auto title = NewTitle();
        ASSERT_TRUE(Press(*title, kKeyS));
        ASSERT_NE(title->pages.statisticsPage, nullptr);
        // While the page is open the title claims Escape for itself, so the runner does not end
        // the program on it.
        EXPECT_TRUE(title->HandlesEscape());
        // The menu waits under the page: a click where the start button is starts nothing.
        ClickAt(*title, 155, 195);
        EXPECT_EQ(title->GetNextScene(), nullptr);
        EXPECT_NE(title->pages.statisticsPage, nullptr) << "a click off the page's buttons keeps it";
        way.close(*title);
        EXPECT_EQ(title->pages.statisticsPage, nullptr);
        // The key or click that closes the page must be used up by it. If it also reached the menu
        // underneath, a next scene could be set here.
        EXPECT_EQ(title->GetNextScene(), nullptr);
    }
}

// The page reads its keys by the player's bindings: the new keys act, the old ones no longer.
TEST_F(StatisticsPageTest, ThePlayersKeysSwitchTheTabsAndCloseThePage) {
    // Keyboard scan codes, chosen so that none is one of the keys the page answers to by default.
    constexpr int kQ = 0x10, kC = 0x2E, kG = 0x22, kN = 0x31;
    Bindings bindings;
    ASSERT_TRUE(bindings.Bind(Action::Back, BoundInput::Key(kQ)).Done());
    ASSERT_TRUE(bindings.Bind(Action::TurnClockwise, BoundInput::Key(kC)).Done());
    ASSERT_TRUE(bindings.Bind(Action::PointLeft, BoundInput::Key(kG)).Done());
    ASSERT_TRUE(bindings.Bind(Action::PointRight, BoundInput::Key(kN)).Done());
    SetBindings(bindings);
    // With no games the page has no tabs to switch, so one is needed.
    Add(1000, 1, 1);
    // Like Press, but on a bare page: the result is false as soon as an Update reports the page
    // closed, and a closed page is not updated again.
    const auto press = [](StatisticsPage& page, int key) {
        headless::SetKey(key, true);
        const int open = page.Update();
        headless::SetKey(key, false);
        return open && page.Update();
    };
    {
        StatisticsPage page(TheRun(), kToday);
        const struct {
            int key;
            int tab;  // after the press
        } presses[] = {{kKeyRight, 0}, {kKeyD, 0}, {kN, 1}, {kKeyLeft, 1}, {kKeyA, 1}, {kG, 0}};
        for (const auto& p : presses) {
            ASSERT_TRUE(press(page, p.key)) << p.key;
            EXPECT_EQ(page.Tab(), p.tab) << p.key;
        }
    }
    // Both Back and TurnClockwise close the page, so each new key gets a page of its own. The old
    // R and X are tried first, while the page is still open.
    for (int closer : {kQ, kC}) {
        SCOPED_TRACE(closer);
        StatisticsPage page(TheRun(), kToday);
        EXPECT_TRUE(press(page, kKeyR)) << "R is no longer Back";
        EXPECT_TRUE(press(page, kKeyX)) << "X no longer turns";
        EXPECT_FALSE(press(page, closer));
    }
    // The pad's buttons stay with their actions.
    StatisticsPage page(TheRun(), kToday);
    headless::SetPadButton(0, PadButton::Right, true);
    page.Update();
    headless::SetPadButton(0, PadButton::Right, false);
    EXPECT_EQ(page.Tab(), 1);
    headless::SetPadButton(0, PadButton::Back, true);
    // Update returns 0 in the very frame that closes the page.
    EXPECT_EQ(page.Update(), 0);
    headless::SetPadButton(0, PadButton::Back, false);
}

// Escape through the runner, which ends the program on it unless the scene takes it: held past the
// page's closing, it still must not end the game.
TEST_F(StatisticsPageTest, EscapeHeldAfterItClosesThePageDoesNotEndTheGame) {
    TheRun().ForgetMemories();
    Add(1000, 1, 1);
    VirtualPacer pacer{CurrentPlatform()};
    SceneRunner runner(pacer);
    auto made = std::make_unique<TitleScene>(TheRun());
    made->Initialize();
    // The runner takes ownership below. This plain pointer is only for looking at the title and is
    // good as long as the runner keeps the scene.
    TitleScene* title = made.get();
    runner.Start(std::move(made));
    ASSERT_TRUE(runner.Step());  // no key held from before
    headless::SetKey(kKeyS, true);
    ASSERT_TRUE(runner.Step() && runner.Step());
    headless::SetKey(kKeyS, false);
    ASSERT_NE(title->pages.statisticsPage, nullptr);
    headless::SetKey(kKeyEscape, true);
    // The page closes early in these ten frames and Escape stays down for the rest. Step would
    // return false if the title let the held key through.
    for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(runner.Step()) << frame;
    EXPECT_EQ(title->pages.statisticsPage, nullptr);
    headless::SetKey(kKeyEscape, false);
    // One frame with the key up. After it the title gives Escape back to the runner, and the next
    // press counts as a new one.
    ASSERT_TRUE(runner.Step());
    EXPECT_FALSE(title->HandlesEscape());
    headless::SetKey(kKeyEscape, true);
    EXPECT_FALSE(runner.Step()) << "on the title Escape ends the program, as before";
    headless::SetKey(kKeyEscape, false);
}

TEST_F(StatisticsPageTest, TheRankingsButtonOpensThePageAndItsCloseLeavesTheRankingShown) {
    TheRun().ForgetMemories();
    Add(1000, 1, 1);
    auto title = NewTitle();
    ShowRanking(*title);
    ClickAt(*title, 554, 362);
    ASSERT_NE(title->pages.statisticsPage, nullptr);
    EXPECT_EQ(title->rankingState, kRankingShown) << "the button's click does not close the ranking";
    // Held on the close button for some frames: the ranking under it stays.
    Step(*title, 320, 454, 1);
    EXPECT_EQ(title->pages.statisticsPage, nullptr);
    // The button is still down over the ranking, then released. Neither may be taken for the click
    // that closes it.
    for (int frame = 0; frame < 5; ++frame) Step(*title, 320, 454, 1);
    Step(*title, 320, 454, 0);
    EXPECT_EQ(title->rankingState, kRankingShown);
    ClickAt(*title, 320, 240);
    EXPECT_EQ(title->rankingState, kRankingHidden) << "a click closes the ranking as before";
}

// Steering: left and right move the pointer the way they switch the tab.
TEST_F(StatisticsPageTest, KeysAndPadSteerToThePagesButtons) {
    TheRun().ForgetMemories();
    Add(1000, 1, 1);
    VirtualPacer pacer{CurrentPlatform()};
    PointerSteering steering;
    SceneRunner runner(pacer);
    runner.steering = &steering;
    // Starts without a pointer or input left over from an earlier test, so that the positions
    // below come from this test's keys alone.
    DropVirtualPointer();
    PresentFrame();
    TheRun().input->Update();
    auto made = std::make_unique<TitleScene>(TheRun());
    made->Initialize();
    TitleScene* title = made.get();
    runner.Start(std::move(made));
    // The key goes down and up again before the next Step, so a tap shorter than a frame has to
    // count as a press.
    const auto press = [&runner](int key) {
        headless::SetKey(key, true);
        headless::SetKey(key, false);
        return runner.Step() && runner.Step();
    };
    ASSERT_TRUE(press(kKeyS));  // S is also the steering's down: the pointer comes with the keys
    ASSERT_NE(title->pages.statisticsPage, nullptr);
    const struct {
        int key;
        int tab;
        int pointerX, pointerY;  // the lit button's centre
    } steps[] = {
        {kKeyRight, 1, 536, 28}, {kKeyRight, 1, 536, 28},  // the last tab: nothing further right
        {kKeyLeft, 0, 104, 28},  {0xD0, 0, 320, 454},      // down to the close button
        {kKeyRight, 1, 536, 28},
    };
    // Tab and pointer are checked together, as one key moves both. From the close button, Right
    // leads to the second tab and lights it.
    for (const auto& step : steps) {
        ASSERT_TRUE(press(step.key));
        ASSERT_NE(title->pages.statisticsPage, nullptr);
        EXPECT_EQ(title->pages.statisticsPage->Tab(), step.tab) << step.key;
        int x = 0, y = 0;
        GetMousePosition(&x, &y);
        EXPECT_EQ(x, step.pointerX) << step.key;
        EXPECT_EQ(y, step.pointerY) << step.key;
    }
    ASSERT_TRUE(press(0xD0));
    // Enter clicks where steering left the pointer, so the Down before it is needed to reach the
    // close button.
    ASSERT_TRUE(press(0x1C));  // Enter on the close button
    EXPECT_EQ(title->pages.statisticsPage, nullptr);
}

TEST_F(StatisticsPageTest, ThePageSpeaksTheLanguageSpokenAndLSwitchesIt) {
    TheRun().ForgetMemories();
    Add(1000, 1, 1);
    SetLanguage("en");
    auto title = NewTitle();
    ASSERT_TRUE(Press(*title, kKeyS));
    ASSERT_NE(title->pages.statisticsPage, nullptr);
    const auto numbersPanel = [this, &title] {
        // Moves the pointer to the corner, off the page's buttons, and gives the title a frame to
        // take up the language before drawing. The box holds just the first row, label and value.
        Step(*title, 630, 470, 0);
        return TextsIn(Drawn(*title->pages.statisticsPage), 24, 90, 304, 130);
    };
    EXPECT_EQ(numbersPanel(), (std::vector<std::string>{"Games finished", "1"}));
    ASSERT_TRUE(Press(*title, kKeyL));
    EXPECT_EQ(CurrentLanguage(), "ja");
    EXPECT_EQ(numbersPanel(), (std::vector<std::string>{"終えたゲーム", "1回"}));
    // Back to English for the empty page. The page is then dropped directly, so that S opens a new
    // one on statistics without games.
    ASSERT_TRUE(Press(*title, kKeyL));
    title->pages.statisticsPage.reset();
    TheRun().ForgetMemories();
    Kept();
    ASSERT_TRUE(Press(*title, kKeyS));
    ASSERT_NE(title->pages.statisticsPage, nullptr);
    EXPECT_EQ(AllTexts(Drawn(*title->pages.statisticsPage))[0], "No records yet");
}

// A tool's title (no statistics kept) draws and steers as it always has.
TEST_F(StatisticsPageTest, WithoutKeptStatisticsTheTitleHasNoPageAndNoButton) {
    TheRun().ForgetMemories();
    Kept(false);
    auto title = NewTitle();
    EXPECT_TRUE(Press(*title, kKeyS));
    EXPECT_EQ(title->pages.statisticsPage, nullptr);
    // The button is not even created, so nothing is left to draw or to click.
    EXPECT_EQ(title->statisticsButton, nullptr);
    ShowRanking(*title);
    std::vector<SteeringTarget> targets;
    title->SteeringTargets(targets);
    // With no button there is nothing for the keys to choose between, so steering gets no targets.
    EXPECT_TRUE(targets.empty()) << "a click anywhere closes the ranking";
    headless::ClearDrawLog();
    Step(*title);
    for (const DrawCall& call : headless::DrawLog())
        EXPECT_NE(headless::PathOfHandle(call.image), "grp\\menu_stats.dat");
    EXPECT_FALSE(title->HandlesEscape());

    // Kept, the ranking shows the button and steering reaches it beside the rows.
    TheRun().ForgetMemories();
    Add(1000, 1, 1);
    // A new title, built now that the statistics are kept.
    title = NewTitle();
    ShowRanking(*title);
    targets.clear();
    title->SteeringTargets(targets);
    ASSERT_EQ(targets.size(), 2u);
    // The second target is the statistics button, at the place where the ranking test clicks it.
    EXPECT_EQ(targets[1].CentreX(), 554);
    EXPECT_EQ(targets[1].CentreY(), 362);
}

}  // namespace
