// The player's statistics: what a game adds, the derived numbers, the file's
// layout and its reader against damaged files, the streaks, and the
// statistics made from kept replays.
#include "core/PlayerStatistics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "core/DailySeed.h"
#include "core/ReplayFormat.h"
#include "support/LittleEndian.h"
#include "support/ReplayBytes.h"

namespace fs = std::filesystem;

namespace {

// EXPECT_TRUE does not stop the caller, so a date that fails to parse is reported with its text
// while the test runs on.
int32_t Day(const char* date) {
    int64_t day = 0;
    EXPECT_TRUE(ParseUtcDay(date, &day)) << date;
    return static_cast<int32_t>(day);
}

// The fourth field is the same for each game made here: 40 * 60 = 2400 frames, which the
// statistics count as 60 seconds, so play time in a test depends only on the number of games.
GameResult Game(int32_t score, int32_t chain, int32_t level, int32_t day = 20000, bool daily = false) {
    return GameResult{score, chain, level, 40 * 60, day, daily};
}

// The CRC at the end made right again, so a case reaches the check it is about.
void FixCrc(Bytes& b) {
    // The checksum covers everything but the last four bytes, which hold it. The buffer must have
    // at least four bytes, or size() - 4 wraps round; the case that empties the file therefore
    // leaves the checksum alone.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(b.size() - 4));
    Put32(b, b.size() - 4, static_cast<int32_t>(static_cast<uint32_t>(crc)));
}

// Low half first, then the high half four bytes on. The value goes to unsigned before the shift so
// that negative numbers keep their bits: -1 becomes two halves of all ones.
void Put64(Bytes& b, size_t at, int64_t value) {
    Put32(b, at, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
    Put32(b, at + 4, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32)));
}

// Five games, three of them daily games on two days in a row.
PlayerStatistics FiveGames() {
    // Other tests rely on these numbers. The second game holds the best score, chain and level at
    // once. May 1st has one daily game of 5400, and May 2nd has two, of 300 and 800, which share
    // one entry. AddGame answers 1 for a game it took.
    PlayerStatistics s;
    EXPECT_EQ(s.AddGame(Game(1200, 3, 4, Day("2026-05-01"))), 1);
    EXPECT_EQ(s.AddGame(Game(5400, 6, 9, Day("2026-05-01"), true)), 1);
    EXPECT_EQ(s.AddGame(Game(300, 1, 2, Day("2026-05-02"), true)), 1);
    EXPECT_EQ(s.AddGame(Game(800, 2, 3, Day("2026-05-02"), true)), 1);
    EXPECT_EQ(s.AddGame(Game(70, 0, 1, Day("2026-05-03"))), 1);
    return s;
}

// A file that cannot be opened gives an empty vector and no error. The stream buffer iterator
// reads raw bytes, so whitespace is kept.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::vector<uint8_t>> KeptFixtureReplays() {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELM_SOURCE_DIR) / "tests/fixtures/replays"))
        if (entry.path().extension() == ".rpy") paths.push_back(entry.path());
    // A directory is listed in no fixed order. Sorting makes front() the same replay on every run,
    // which the tests that alter one replay build on.
    std::sort(paths.begin(), paths.end());
    std::vector<std::vector<uint8_t>> files;
    for (const fs::path& p : paths) files.push_back(ReadFile(p));
    return files;
}

// A kept replay with another seed and time stamp, its checksum made right.
std::vector<uint8_t> Rewritten(const std::vector<uint8_t>& file, int32_t seed, const char* stamp) {
    std::vector<uint8_t> plain;
    std::string reason;
    EXPECT_EQ(UnpackReplay(file, &plain, &reason), ReplayFault::None) << reason;
    StoreInt32(plain.data() + kHeaderSeed, seed);
    // The whole field is cleared first, so that nothing of the old stamp stays behind a shorter
    // one. The new stamp must fit in kTimeStampSize bytes.
    std::fill_n(plain.begin() + kHeaderTimeStamp, kTimeStampSize, uint8_t{0});
    std::copy_n(stamp, std::strlen(stamp), plain.begin() + kHeaderTimeStamp);
    // This has to come after the seed and the stamp are in place, since the checksum is computed
    // from the changed header.
    StoreInt32(plain.data() + kHeaderChecksum, ReplayHeaderChecksum(plain.data()));
    return Gzip(plain);
}

TEST(PlayerStatistics, AGameAddsToEveryFigure) {
    const PlayerStatistics s = FiveGames();
    EXPECT_EQ(s.GamesFinished(), 5);
    EXPECT_EQ(s.FramesPlayed(), 5 * 2400);
    // 12000 frames make 300 seconds, at 40 frames a second.
    EXPECT_EQ(s.SecondsPlayed(), 5 * 60);
    EXPECT_EQ(s.BestScore(), 5400);
    EXPECT_EQ(s.LongestChain(), 6);
    EXPECT_EQ(s.HighestLevel(), 9);
    EXPECT_EQ(s.RecentScores(), (std::vector<int32_t>{1200, 5400, 300, 800, 70}));
    // Level bins start at level 1, so level n is in bin n - 1. Chain bins start at 0, so a chain
    // of n is in bin n.
    EXPECT_EQ(s.LevelHistogram()[0], 1);  // level 1
    EXPECT_EQ(s.LevelHistogram()[8], 1);  // level 9
    EXPECT_EQ(s.ChainHistogram()[0], 1);  // no chain at all
    EXPECT_EQ(s.ChainHistogram()[6], 1);
    EXPECT_EQ(s.DailyGames(), 3);
    // An assertion that stops the test, because the next lines index the second entry.
    ASSERT_EQ(s.DailyDays().size(), 2u);
    EXPECT_EQ(s.DailyDays()[1].plays, 2);
    // May 2nd saw 300 and then 800: one entry with both plays and the better score.
    EXPECT_EQ(s.DailyDays()[1].bestScore, 800);

    // The open-ended bins take what is beyond them.
    PlayerStatistics high;
    high.AddGame(Game(900000, 45, 70));
    // Level 64 and chain 31 are the first values that belong in the last bins, as there are 64
    // level bins and 32 chain bins; the game before lies well past them. The highest level and
    // longest chain keep their exact values all the same.
    high.AddGame(Game(900000, 31, 64));
    EXPECT_EQ(high.LevelHistogram()[kLevelBins - 1], 2);
    EXPECT_EQ(high.ChainHistogram()[kChainBins - 1], 2);
    EXPECT_EQ(high.HighestLevel(), 70);
    EXPECT_EQ(high.LongestChain(), 45);
}

TEST(PlayerStatistics, ResultsNoGameCanHaveAreRefusedAndChangeNothing) {
    const PlayerStatistics before = FiveGames();
    // Each row breaks a single field. The last two are written out in full because Game() always
    // sets 2400 frames: one has a negative frame count, the other 2^28 frames, which is too many.
    const GameResult refused[] = {
        Game(-1, 0, 1),
        Game(10, -1, 1),
        Game(10, 0, 0),
        Game(10, 0, 1, -1),
        Game(10, 0, 1, kLastDay + 1),
        {10, 0, 1, -1, 20000, false},
        {10, 0, 1, (int64_t{1} << 28), 20000, false},
    };
    for (const GameResult& g : refused) {
        // A new copy for each row, so a change made by one refused game cannot be carried into the
        // next comparison.
        PlayerStatistics s = before;
        EXPECT_EQ(s.AddGame(g), 0) << g.score << " " << g.maxChain << " " << g.level << " " << g.day;
        EXPECT_EQ(s, before);
    }
}

TEST(PlayerStatistics, AveragesTakeTheLastGamesRounded) {
    PlayerStatistics s;
    // With no games the average is 0 instead of a division by zero.
    EXPECT_EQ(s.AverageOfLast(10), 0);
    s.AddGame(Game(10, 1, 1));
    s.AddGame(Game(15, 1, 1));
    EXPECT_EQ(s.AverageOfLast(10), 13);  // 12.5, of the two there are
    PlayerStatistics many;
    for (int score = 1; score <= 150; ++score) many.AddGame(Game(score, 1, 1));
    // Only the newest 100 scores are kept, so of 1 to 150 the oldest left is 51. Asking for the
    // last 1000 below therefore averages the same 100 scores as asking for the last 100.
    EXPECT_EQ(many.RecentScores().size(), 100u);
    EXPECT_EQ(many.RecentScores().front(), 51);
    EXPECT_EQ(many.AverageOfLast(10), 146);   // 141..150: 145.5
    EXPECT_EQ(many.AverageOfLast(100), 101);  // 51..150: 100.5
    EXPECT_EQ(many.AverageOfLast(1000), 101);
}

TEST(PlayerStatistics, TheScoreCurveKeepsEveryGameInAtMostItsPoints) {
    PlayerStatistics s;
    int64_t total = 0;
    for (int i = 1; i <= 1000; ++i) {
        // Score and day both rise by one with each game, so a point's sum and first day tell
        // exactly which games went into it.
        ASSERT_EQ(s.AddGame(Game(i, 1, 1, 20000 + i)), 1);
        total += i;
        const std::vector<ScorePoint>& points = s.ScoreHistory();
        if (i == 256) {
            EXPECT_EQ(points.size(), 256u);
        }
        // The list is full at 256 points, so game 257 forces a merge: 256 singles become 128
        // pairs, and the new game stands alone as point 129. Point 127 is then games 255 and 256.
        if (i == 257) {
            // The 256 single games merged in pairs, then the new one.
            ASSERT_EQ(points.size(), 129u);
            EXPECT_EQ(points[0].games, 2);
            EXPECT_EQ(points[0].scoreSum, 1 + 2);
            EXPECT_EQ(points[127].scoreSum, 255 + 256);
            EXPECT_EQ(points[128].games, 1);
            EXPECT_EQ(points[128].firstDay, 20257);
        }
    }
    const std::vector<ScorePoint>& points = s.ScoreHistory();
    ASSERT_LE(points.size(), static_cast<size_t>(kMaxScorePoints));
    int64_t games = 0, sum = 0;
    // Merging may lose detail but no game and no score: the counts and sums over all points must
    // still give the full totals.
    for (const ScorePoint& p : points) {
        games += p.games;
        sum += p.scoreSum;
    }
    EXPECT_EQ(games, 1000);
    EXPECT_EQ(sum, total);
    // 1000 games: 250 points of 4, the newest one full.
    EXPECT_EQ(points.size(), 250u);
    EXPECT_EQ(points[0].games, 4);
    EXPECT_EQ(points[0].firstDay, 20001);
    EXPECT_EQ(points[249].scoreSum, 997 + 998 + 999 + 1000);
}

TEST(PlayerStatistics, TheFileHasItsFieldsAtTheirOffsets) {
    const PlayerStatistics s = FiveGames();
    const Bytes b = s.Encode();
    // The fixed part is 440 bytes and the checksum 4. Each recent score adds 4 bytes, each score
    // point 16 and each daily day 12, so this file has 444 + 20 + 80 + 24 = 568 bytes.
    ASSERT_EQ(b.size(), 444u + 4 * 5 + 16 * 5 + 12 * 2);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "ZSTS");
    EXPECT_EQ(Le32(b, 4), 1);
    EXPECT_EQ(Le32(b, 8), 5);
    // Play time is a 64-bit frame count, low half here and high half at offset 16.
    EXPECT_EQ(Le32(b, 12), 12000);
    EXPECT_EQ(Le32(b, 16), 0);
    EXPECT_EQ(Le32(b, 20), 5400);
    EXPECT_EQ(Le32(b, 24), 6);
    EXPECT_EQ(Le32(b, 28), 9);
    EXPECT_EQ(Le32(b, 32 + 4 * 8), 1);   // level 9
    EXPECT_EQ(Le32(b, 288 + 4 * 6), 1);  // chain 6
    EXPECT_EQ(Le32(b, 416), 3);
    EXPECT_EQ(Le32(b, 420), 0);
    EXPECT_EQ(Le32(b, 424), 2);  // May 1st and 2nd
    // Offsets 428, 432 and 436 hold the lengths of the three lists that follow: recent scores,
    // score points and daily days. The reader needs them to find where each list starts.
    EXPECT_EQ(Le32(b, 428), 5);
    EXPECT_EQ(Le32(b, 432), 5);
    EXPECT_EQ(Le32(b, 436), 2);
    EXPECT_EQ(Le32(b, 440), 1200);
    EXPECT_EQ(Le32(b, 440 + 16), 70);
    // The score points begin after five recent scores, at 440 + 4 * 5 = 460. Each holds its first
    // day, its game count and a 64-bit score sum.
    EXPECT_EQ(Le32(b, 460), Day("2026-05-01"));  // the first score point
    EXPECT_EQ(Le32(b, 464), 1);
    EXPECT_EQ(Le32(b, 468), 1200);
    const size_t daily = 460 + 16 * 5;
    // The second daily entry, 12 bytes after the first: day, best score, plays.
    EXPECT_EQ(Le32(b, daily + 12), Day("2026-05-02"));
    EXPECT_EQ(Le32(b, daily + 16), 800);
    EXPECT_EQ(Le32(b, daily + 20), 2);
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(b.size() - 4));
    EXPECT_EQ(static_cast<uint32_t>(Le32(b, b.size() - 4)), static_cast<uint32_t>(crc));
}

TEST(PlayerStatistics, RoundTripsKeepEverything) {
    PlayerStatistics big;
    std::mt19937 random(7);
    // Past the merges of the curve and the daily list's length.
    for (int i = 0; i < 1500; ++i) {
        // Three games a day, the first of them a daily one: 1500 games give 500 daily days in a
        // row, more than the list keeps.
        const int32_t day = Day("2025-01-01") + i / 3;
        // Chains run to 39 and levels to 80, past the last bins, so the round trip also covers
        // values that the histograms alone cannot give back.
        big.AddGame(Game(static_cast<int32_t>(random() % 100000), static_cast<int32_t>(random() % 40),
                         1 + static_cast<int32_t>(random() % 80), day, i % 3 == 0));
    }
    ASSERT_EQ(big.DailyDays().size(), static_cast<size_t>(kDailyDaysKept));
    for (const PlayerStatistics& s : {PlayerStatistics(), FiveGames(), big}) {
        const std::vector<uint8_t> bytes = s.Encode();
        const PlayerStatistics::Decoded read = PlayerStatistics::Decode(bytes);
        EXPECT_EQ(read.fault, "");
        EXPECT_EQ(read.statistics, s);
        // Encoding what was read must give the same bytes, so reading and writing a file again
        // does not change it.
        EXPECT_EQ(read.statistics.Encode(), bytes);
    }
    // The largest file possible has all lists full: 444 + 4 * 100 + 16 * 256 + 12 * 366 = 9332
    // bytes.
    EXPECT_LE(big.Encode().size(), 9332u);
}

TEST(PlayerStatistics, DamagedFilesAreRefusedWithTheirFault) {
    const Bytes sound = FiveGames().Encode();
    // Where the score points and the daily days start in the file of FiveGames(). Both hold only
    // while that file has five recent scores and five points.
    const size_t points = 440 + 4 * 5, days = points + 16 * 5;
    using Change = std::function<void(Bytes&)>;
    // The tag and the length are checked before the checksum, so those rows leave it broken and
    // still get their own fault. Rows that change a value mend the checksum, or every one of them
    // would stop there. Many break an agreement between two fields: a longest streak of 4 with
    // only 3 daily games, or a highest level of 8 while the bin of level 9 holds a game.
    const struct {
        const char* what;
        Change change;
        bool fixCrc;
        const char* fault;  // a part of the reason given
    } cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, false, "empty"},
        {"another file", [](Bytes& b) { b[0] = 'X'; }, false, "tag"},
        {"three bytes", [](Bytes& b) { b.resize(3); }, false, "tag"},
        {"cut inside the fixed part", [](Bytes& b) { b.resize(300); }, false, "cut short"},
        {"cut by one byte", [](Bytes& b) { b.pop_back(); }, false, "cut short"},
        {"one byte more", [](Bytes& b) { b.push_back(0); }, false, "longer"},
        {"a later version", [](Bytes& b) { Put32(b, 4, 2); }, true, "version 2"},
        {"version 0", [](Bytes& b) { Put32(b, 4, 0); }, true, "version 0"},
        {"a flipped bit", [](Bytes& b) { b[100] ^= 0x10; }, false, "checksum"},
        {"a wrong checksum", [](Bytes& b) { b.back() ^= 1; }, false, "checksum"},
        {"101 recent scores", [](Bytes& b) { Put32(b, 428, 101); }, true, "recent scores"},
        {"negative recent scores", [](Bytes& b) { Put32(b, 428, -1); }, true, "recent scores"},
        {"huge score points", [](Bytes& b) { Put32(b, 432, INT32_MAX); }, true, "score points"},
        {"367 daily days", [](Bytes& b) { Put32(b, 436, 367); }, true, "daily days"},
        {"counts longer than the file", [](Bytes& b) { Put32(b, 428, 6); }, true, "cut short"},
        {"counts shorter than the file", [](Bytes& b) { Put32(b, 436, 1); }, true, "longer"},
        {"negative games", [](Bytes& b) { Put32(b, 8, -5); }, true, "negative game"},
        {"a game more than the histograms", [](Bytes& b) { Put32(b, 8, 6); }, true, "histogram"},
        {"a histogram bin of int32 max", [](Bytes& b) { Put32(b, 32, INT32_MAX); }, true, "histogram"},
        {"bins that sum past int32",
         [](Bytes& b) {
             // Levels 1 and 2 at int32's top and level 3 at 5: in 32 bits the
             // bins would wrap round to the five games.
             Put32(b, 32, INT32_MAX);
             Put32(b, 36, INT32_MAX);
             // With the untouched games at levels 4 and 9 the bins sum to 2 * (2^31 - 1) + 5 + 2 =
             // 2^32 + 5, which 32 bits would cut to 5, the very game count in the file. Only a
             // wider sum finds this.
             Put32(b, 40, 5);
         },
         true, "histogram holds"},
        {"a level beyond the highest", [](Bytes& b) { Put32(b, 28, 8); }, true, "histograms do not end"},
        {"play time of int64 max", [](Bytes& b) { Put64(b, 12, INT64_MAX); }, true, "play time"},
        {"negative play time", [](Bytes& b) { Put64(b, 12, -1); }, true, "play time"},
        {"a recent score above the best", [](Bytes& b) { Put32(b, 440, 9999); }, true, "recent score"},
        {"a point of two games", [](Bytes& b) { Put32(b, points + 4, 2); }, true, "score point"},
        {"a point of no game", [](Bytes& b) { Put32(b, points + 16 * 4 + 4, 0); }, true, "score point"},
        {"a point sum of int64 max", [](Bytes& b) { Put64(b, points + 8, INT64_MAX); }, true, "sum"},
        {"a point before 1970", [](Bytes& b) { Put32(b, points, -1); }, true, "day"},
        {"daily days out of order", [](Bytes& b) { Put32(b, days + 12, Day("2026-04-30")); }, true, "order"},
        {"a daily day of no game", [](Bytes& b) { Put32(b, days + 8, 0); }, true, "without a game"},
        {"more daily plays than daily games", [](Bytes& b) { Put32(b, days + 8, 5); }, true, "more games"},
        {"a daily score above the best", [](Bytes& b) { Put32(b, days + 4, 6000); }, true, "daily score"},
        {"more daily games than games", [](Bytes& b) { Put32(b, 416, 6); }, true, "daily game count"},
        {"a dropped run before a short list", [](Bytes& b) { Put32(b, 420, 1); }, true, "dropped run"},
        {"a longest streak below a kept one", [](Bytes& b) { Put32(b, 424, 1); }, true, "longest streak"},
        {"a longest streak past the daily games", [](Bytes& b) { Put32(b, 424, 4); }, true, "longest streak"},
    };
    for (const auto& c : cases) {
        Bytes b = sound;
        c.change(b);
        // After the change, as the checksum must match the damaged bytes.
        if (c.fixCrc) FixCrc(b);
        const PlayerStatistics::Decoded read = PlayerStatistics::Decode(b);
        EXPECT_NE(read.fault.find(c.fault), std::string::npos) << c.what << ": " << read.fault;
        // A refused file gives empty statistics, not the fields read before the fault was found.
        EXPECT_EQ(read.statistics, PlayerStatistics()) << c.what;
    }

    // No games, but results: the empty file's own check.
    Bytes empty = PlayerStatistics().Encode();
    Put32(empty, 20, 100);
    FixCrc(empty);
    EXPECT_NE(PlayerStatistics::Decode(empty).fault.find("without a game"), std::string::npos);
}

TEST(PlayerStatistics, StreaksCountDaysInARow) {
    // The days are played in the order listed, which need not be the order of the calendar. Of the
    // two February cases, 2028 has a 29th and 2027 does not, so February 28th 2027 and March 1st
    // are neighbours.
    const struct {
        const char* what;
        std::vector<const char*> played;  // a daily game on each, in this order
        const char* today;
        int32_t current, longest;
    } cases[] = {
        {"across a month's end", {"2026-01-30", "2026-01-31", "2026-02-01"}, "2026-02-01", 3, 3},
        {"across a year's end", {"2026-12-30", "2026-12-31", "2027-01-01"}, "2027-01-01", 3, 3},
        {"across a leap day", {"2028-02-28", "2028-02-29", "2028-03-01"}, "2028-03-01", 3, 3},
        {"across February's end", {"2027-02-27", "2027-02-28", "2027-03-01"}, "2027-03-01", 3, 3},
        {"today not played yet", {"2026-06-10", "2026-06-11"}, "2026-06-12", 2, 2},
        {"a day missed since", {"2026-06-10", "2026-06-11"}, "2026-06-13", 0, 2},
        {"a day missed between", {"2026-06-01", "2026-06-02", "2026-06-03", "2026-06-05"}, "2026-06-05", 1, 3},
        {"two dailies the same day", {"2026-06-01", "2026-06-01", "2026-06-02"}, "2026-06-02", 2, 2},
        {"played out of order", {"2026-06-03", "2026-06-01", "2026-06-02"}, "2026-06-03", 3, 3},
        {"a gap filled later", {"2026-06-01", "2026-06-03", "2026-06-02"}, "2026-06-03", 3, 3},
        {"no daily at all", {}, "2026-06-03", 0, 0},
        {"the first day of all", {"1970-01-01"}, "1970-01-01", 1, 1},
    };
    for (const auto& c : cases) {
        PlayerStatistics s;
        int32_t score = 100;
        for (const char* date : c.played) ASSERT_EQ(s.AddGame(Game(score += 100, 1, 1, Day(date), true)), 1);
        // A streak still counts while its last day is today or yesterday: played on June 10th and
        // 11th, it is 2 when asked on the 12th and 0 on the 13th. The longest streak does not
        // depend on today.
        EXPECT_EQ(s.CurrentStreak(Day(c.today)), c.current) << c.what;
        EXPECT_EQ(s.LongestStreak(), c.longest) << c.what;
        EXPECT_EQ(PlayerStatistics::Decode(s.Encode()).statistics, s) << c.what;
    }

    // A day of two dailies: played, its best score, both plays; an ordinary game that day is no daily.
    PlayerStatistics s;
    s.AddGame(Game(900, 2, 3, Day("2026-06-01"), true));
    s.AddGame(Game(400, 2, 3, Day("2026-06-01"), true));
    s.AddGame(Game(5000, 2, 3, Day("2026-06-02")));
    // DailyOn gives a null pointer for a day without a daily game, so this must stop the test
    // before the pointer is used.
    ASSERT_NE(s.DailyOn(Day("2026-06-01")), nullptr);
    EXPECT_EQ(s.DailyOn(Day("2026-06-01"))->bestScore, 900);
    EXPECT_EQ(s.DailyOn(Day("2026-06-01"))->plays, 2);
    EXPECT_EQ(s.DailyOn(Day("2026-06-02")), nullptr);
    EXPECT_EQ(s.DailyGames(), 2);
}

TEST(PlayerStatistics, AStreakLongerThanTheKeptDaysGoesOnCounting) {
    PlayerStatistics s;
    const int32_t first = Day("2025-03-01");
    for (int i = 0; i < 500; ++i) ASSERT_EQ(s.AddGame(Game(1000 + i, 1, 1, first + i, true)), 1);
    EXPECT_EQ(s.DailyDays().size(), static_cast<size_t>(kDailyDaysKept));
    // Of 500 days the newest 366 stay, so the first 134 are dropped and the list starts at first +
    // 134.
    EXPECT_EQ(s.DailyDays().front().day, first + 500 - kDailyDaysKept);
    // 366 kept days plus the 134 dropped ones that ran straight into them. The file stores that
    // dropped run, which is why the count is still 500 after decoding.
    EXPECT_EQ(s.CurrentStreak(first + 499), 500);
    EXPECT_EQ(s.CurrentStreak(first + 500), 500);
    EXPECT_EQ(s.LongestStreak(), 500);
    PlayerStatistics read = PlayerStatistics::Decode(s.Encode()).statistics;
    EXPECT_EQ(read.CurrentStreak(first + 499), 500);

    // A day missed, then a new streak: the long one stays the longest, and
    // once its days are dropped the new one is counted from its own start.
    for (int i = 0; i < 400; ++i) ASSERT_EQ(read.AddGame(Game(50, 1, 1, first + 501 + i, true)), 1);
    EXPECT_EQ(read.CurrentStreak(first + 900), 400);
    EXPECT_EQ(read.LongestStreak(), 500);
    EXPECT_EQ(PlayerStatistics::Decode(read.Encode()).fault, "");

    // A day from before the kept ones, once the list is full, is only a daily game.
    const int32_t games = read.DailyGames();
    PlayerStatistics before = read;
    ASSERT_EQ(read.AddGame(Game(50, 1, 1, first, true)), 1);
    EXPECT_EQ(read.DailyGames(), games + 1);
    // The old day is not put into the full list, so the plays listed may add up to less than the
    // daily game count. The reader accepts that and refuses only the opposite.
    EXPECT_EQ(read.DailyDays(), before.DailyDays());
    EXPECT_EQ(PlayerStatistics::Decode(read.Encode()).fault, "");
}

TEST(PlayerStatistics, KeptReplaysGiveTheirGames) {
    const std::vector<std::vector<uint8_t>> files = KeptFixtureReplays();
    ASSERT_EQ(files.size(), 10u);
    // What the fixtures' own table says of them.
    std::ifstream table(ZELM_SOURCE_DIR "/tests/fixtures/replays/expected.txt");
    std::string line;
    int64_t frames = 0;
    std::vector<int32_t> scores;
    std::map<int, int> levels;
    int32_t best = 0, chain = 0, level = 0;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        std::string name;
        int64_t seed, f, gameOver, score, maxChain, lv;
        // Seven columns parted by whitespace; anything after them on the row is ignored.
        row >> name >> seed >> f >> gameOver >> score >> maxChain >> lv;
        frames += f;
        scores.push_back(static_cast<int32_t>(score));
        ++levels[static_cast<int>(lv)];
        best = std::max<int32_t>(best, static_cast<int32_t>(score));
        chain = std::max<int32_t>(chain, static_cast<int32_t>(maxChain));
        level = std::max<int32_t>(level, static_cast<int32_t>(lv));
    }
    // Also catches a table that could not be opened, which would leave the loop above without a
    // single row.
    ASSERT_EQ(scores.size(), 10u);

    // Starts at -1 so that the 0 expected below must have been written by the call.
    int skipped = -1;
    const PlayerStatistics s = StatisticsFromReplays(files, &skipped);
    EXPECT_EQ(skipped, 0);
    EXPECT_EQ(s.GamesFinished(), 10);
    EXPECT_EQ(s.FramesPlayed(), frames);
    EXPECT_EQ(s.BestScore(), best);
    EXPECT_EQ(s.LongestChain(), chain);
    EXPECT_EQ(s.HighestLevel(), level);
    // Levels past the last bin are counted in it, as the statistics do.
    for (const auto& [lv, n] : levels) EXPECT_EQ(s.LevelHistogram()[std::min(lv, kLevelBins) - 1], n) << lv;
    std::vector<int32_t> recent = s.RecentScores();
    // The statistics order games by when they were saved, the table by its rows, so only the
    // sorted scores can be compared.
    std::sort(recent.begin(), recent.end());
    std::sort(scores.begin(), scores.end());
    EXPECT_EQ(recent, scores);
    EXPECT_EQ(s.DailyGames(), 0);  // drawn seeds, none a day's
    // The games of the 20261215_120745 saves come before those of 195641.
    EXPECT_EQ(s.ScoreHistory().front().firstDay, Day("2026-12-15"));
    // Only the set of the first three scores is checked; their order among themselves is left
    // open.
    EXPECT_TRUE(std::is_permutation(s.RecentScores().begin(), s.RecentScores().begin() + 3,
                                    std::vector<int32_t>{30200, 7710, 32790}.begin()));

    // The folder's listing order changes nothing.
    std::vector<std::vector<uint8_t>> shuffled = files;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    // Equality takes in the order of the recent scores, so replays with the same time stamp must
    // be ordered by something other than their place in the list.
    EXPECT_EQ(StatisticsFromReplays(shuffled), s);
}

TEST(PlayerStatistics, ADailySeedNearTheSaveDateMarksADailyGame) {
    const std::vector<uint8_t> kept = KeptFixtureReplays().front();
    const int32_t saved = Day("2027-01-01");  // saved at 00:30 local time
    // A seed counts as a day's from two days before the save date to one day after it, and the
    // game then belongs to the seed's day. Any other seed gives an ordinary game on the save date.
    const struct {
        const char* what;
        int32_t seed;
        bool daily;
        int32_t day;
    } cases[] = {
        {"the save date's seed", DailySeed(saved), true, saved},
        {"the day before's (begun before midnight, or a zone east of UTC)", DailySeed(saved - 1), true, saved - 1},
        {"two days before (a long game begun before midnight)", DailySeed(saved - 2), true, saved - 2},
        {"the day after's (a zone west of UTC)", DailySeed(saved + 1), true, saved + 1},
        {"three days before's", DailySeed(saved - 3), false, saved},
        {"two days after's", DailySeed(saved + 2), false, saved},
        {"a drawn seed", 12345, false, saved},
        {"the seed range's top, no day's seed", kReplaySeedMax, false, saved},
    };
    for (const auto& c : cases) {
        const std::optional<GameResult> game = GameOfReplay(Rewritten(kept, c.seed, "20270101_003000"));
        ASSERT_TRUE(game.has_value()) << c.what;
        EXPECT_EQ(game->daily, c.daily) << c.what;
        EXPECT_EQ(game->day, c.day) << c.what;
    }
}

TEST(PlayerStatistics, UnreadableReplaysAreLeftOut) {
    const std::vector<std::vector<uint8_t>> files = KeptFixtureReplays();
    const std::vector<uint8_t>& kept = files.front();
    std::vector<uint8_t> plain;
    std::string reason;
    ASSERT_EQ(UnpackReplay(kept, &plain, &reason), ReplayFault::None);
    // Each call changes its own copy of the unpacked replay, so every row has one fault. With
    // fixChecksum false the old checksum stays, and the mismatch itself is what is tested; with
    // true the bad value is reached.
    auto header = [&plain](const std::function<void(std::vector<uint8_t>&)>& change, bool fixChecksum) {
        std::vector<uint8_t> p = plain;
        change(p);
        if (fixChecksum) StoreInt32(p.data() + kHeaderChecksum, ReplayHeaderChecksum(p.data()));
        return Gzip(p);
    };
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"not a replay", std::vector<uint8_t>{'h', 'i'}},
        {"cut in half",
         std::vector<uint8_t>(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(kept.size() / 2))},
        {"a score changed, not the checksum",
         header([](auto& p) { StoreInt32(p.data() + kHeaderScore, 999999); }, false)},
        {"a negative score", header([](auto& p) { StoreInt32(p.data() + kHeaderScore, -10); }, true)},
        {"level 0", header([](auto& p) { StoreInt32(p.data() + kHeaderLevel, 0); }, true)},
        {"no time stamp", header([](auto& p) { std::fill_n(p.begin() + kHeaderTimeStamp, kTimeStampSize, 0); }, true)},
        {"a time stamp at hour 25",
         header([](auto& p) { std::copy_n("25", 2, p.begin() + kHeaderTimeStamp + 9); }, true)},
        {"a 13th month", header([](auto& p) { std::copy_n("13", 2, p.begin() + kHeaderTimeStamp + 4); }, true)},
    };
    // One sound replay among the damaged ones: the result must equal that of the sound one alone,
    // with each damaged file counted as skipped.
    std::vector<std::vector<uint8_t>> folder = {kept};
    for (const auto& c : cases) {
        EXPECT_FALSE(GameOfReplay(c.file).has_value()) << c.what;
        folder.push_back(c.file);
    }
    int skipped = 0;
    const PlayerStatistics s = StatisticsFromReplays(folder, &skipped);
    EXPECT_EQ(skipped, static_cast<int>(std::size(cases)));
    EXPECT_EQ(s, StatisticsFromReplays({kept}));
}

TEST(PlayerStatistics, TheStartReadsTheFileOrMakesItFromTheReplays) {
    int asked = 0;
    const std::vector<std::vector<uint8_t>> replays = KeptFixtureReplays();
    // Counts how often the replays are asked for, since StartStatistics should load them only when
    // there is no statistics file.
    auto kept = [&] {
        ++asked;
        return replays;
    };
    const StatisticsStart first = StartStatistics(std::nullopt, kept);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(first.madeNew);
    EXPECT_EQ(first.notice, "");
    EXPECT_EQ(first.statistics.GamesFinished(), 10);

    // Written, then read at the next start; the replays are not asked again.
    std::string name;
    std::vector<uint8_t> written;
    EXPECT_EQ(WriteStatistics(first.statistics,
                              [&](const char* path, const uint8_t* bytes, size_t size) {
                                  name = path;
                                  // The bytes are copied so that they outlive the call; the next
                                  // start is given them as its file. Returning 1 reports success,
                                  // which WriteStatistics passes on.
                                  written.assign(bytes, bytes + size);
                                  return 1;
                              }),
              1);
    EXPECT_EQ(name, "statistics.dat");
    const StatisticsStart next = StartStatistics(written, kept);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(next.madeNew);
    EXPECT_EQ(next.notice, "");
    EXPECT_EQ(next.statistics, first.statistics);

    // A damaged file starts afresh with a notice, not from the replays.
    written[20] ^= 1;
    const StatisticsStart damaged = StartStatistics(written, kept);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(damaged.madeNew);
    EXPECT_NE(damaged.notice.find("checksum"), std::string::npos) << damaged.notice;
    EXPECT_EQ(damaged.statistics, PlayerStatistics());
}

}  // namespace
