// The statistics file "statistics.dat", little-endian, written and read
// field by field (R, P and D are the counts at 428, 432 and 436):
//   offset size  content
//     0     4    tag "ZSTS"
//     4     4    version, int32: 1
//     8     4    games finished, int32
//    12     8    frames played, int64 (25 ms each)
//    20     4    best score, int32
//    24     4    longest chain, int32
//    28     4    highest level, int32 (0 before the first game)
//    32   256    levels: 64 int32, the games that ended at level 1, 2, ..., 63, and 64 or higher
//   288   128    chains: 32 int32, the games whose longest chain was 0, 1, ..., 30, and 31 or longer
//   416     4    daily games, int32
//   420     4    dropped run, int32: daily days in a row just before the oldest kept one
//   424     4    longest streak of days, int32
//   428     4    R, recent scores, int32 0..100
//   432     4    P, score points, int32 0..256
//   436     4    D, daily days, int32 0..366
//   440    4R    the last R games' scores, int32 each, oldest first
//    ..   16P    score points, oldest first: first game's day int32, games int32, score sum int64
//    ..   12D    daily days, by day, one entry a day: day int32, best score int32, plays int32
//   end     4    CRC-32 (zlib's) of every byte before it
// Days count from 1970-01-01. The file is 444 + 4R + 16P + 12D bytes, at most 9332.
//
// Why these sizes: the averages need the last 100 scores. The curve of every
// game's score keeps at most 256 points: when it would take a 257th, pairs of
// neighbours merge, so a point holds the mean of 1, 2, 4, ... games and the
// curve spans the whole history at a width a 640-pixel page can draw. The
// daily games of the last 366 days played make a year's plot; a streak longer
// than that goes on counting through the dropped run.
#include "core/PlayerStatistics.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "core/ReplayFormat.h"  // StoreInt32, LoadInt32, kMaxReplayBytes, kFrameRecordSize

namespace {

constexpr uint8_t kTag[4] = {'Z', 'S', 'T', 'S'};
constexpr size_t kFixedBytes = 440;
constexpr size_t kCrcBytes = 4;
constexpr int64_t kMaxFramesPerGame = kMaxReplayBytes / kFrameRecordSize;

void StoreInt64(uint8_t* at, int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    StoreInt32(at, static_cast<int32_t>(static_cast<uint32_t>(v)));
    StoreInt32(at + 4, static_cast<int32_t>(static_cast<uint32_t>(v >> 32)));
}

int64_t LoadInt64(const uint8_t* at) {
    const uint64_t low = static_cast<uint32_t>(LoadInt32(at));
    const uint64_t high = static_cast<uint32_t>(LoadInt32(at + 4));
    return static_cast<int64_t>(low | high << 32);
}

uint32_t Crc(const uint8_t* bytes, size_t size) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(size)));
}

int LevelBin(int32_t level) { return std::min(level, kLevelBins) - 1; }
int ChainBin(int32_t chain) { return std::min(chain, kChainBins - 1); }

// The index of the last bin that is not empty, -1 when all are.
int LastFilledBin(const std::vector<int32_t>& bins) {
    for (int i = static_cast<int>(bins.size()) - 1; i >= 0; --i)
        if (bins[i] != 0) return i;
    return -1;
}

bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

int PlayerStatistics::AddGame(const GameResult& game) {
    if (game.score < 0 || game.maxChain < 0 || game.level < 1) return 0;
    if (game.frames < 0 || game.frames > kMaxFramesPerGame || game.day < 0 || game.day > kLastDay) return 0;
    if (gamesFinished == INT32_MAX) return 0;
    ++gamesFinished;
    framesPlayed += game.frames;
    bestScore = std::max(bestScore, game.score);
    longestChain = std::max(longestChain, game.maxChain);
    highestLevel = std::max(highestLevel, game.level);
    ++levels[LevelBin(game.level)];
    ++chains[ChainBin(game.maxChain)];
    if (recentScores.size() == static_cast<size_t>(kRecentGames)) recentScores.erase(recentScores.begin());
    recentScores.push_back(game.score);
    AddToHistory(game.score, game.day);
    if (game.daily) AddDaily(game.day, game.score);
    return 1;
}

void PlayerStatistics::AddToHistory(int32_t score, int32_t day) {
    // Every point but the newest holds the same number of games.
    const int32_t width = scoreHistory.size() >= 2 ? scoreHistory.front().games : 1;
    if (!scoreHistory.empty() && scoreHistory.back().games < width) {
        ++scoreHistory.back().games;
        scoreHistory.back().scoreSum += score;
        return;
    }
    if (scoreHistory.size() == static_cast<size_t>(kMaxScorePoints)) {
        for (size_t i = 0; i < scoreHistory.size() / 2; ++i) {
            const ScorePoint& a = scoreHistory[2 * i];
            const ScorePoint& b = scoreHistory[2 * i + 1];
            scoreHistory[i] = {a.firstDay, a.games + b.games, a.scoreSum + b.scoreSum};
        }
        scoreHistory.resize(scoreHistory.size() / 2);
    }
    scoreHistory.push_back({day, 1, score});
}

void PlayerStatistics::AddDaily(int32_t day, int32_t score) {
    ++dailyGames;
    auto at = std::lower_bound(dailyDays.begin(), dailyDays.end(), day,
                               [](const DailyDay& d, int32_t value) { return d.day < value; });
    if (at != dailyDays.end() && at->day == day) {
        ++at->plays;
        at->bestScore = std::max(at->bestScore, score);
        return;
    }
    // A day before every kept one, once the list is full (the clock was set
    // back): where it stands in the dropped past is unknown, so it counts
    // only as a daily game.
    if (at == dailyDays.begin() && dailyDays.size() == static_cast<size_t>(kDailyDaysKept)) return;
    dailyDays.insert(at, {day, score, 1});
    if (dailyDays.size() > static_cast<size_t>(kDailyDaysKept)) {
        droppedRun = dailyDays[1].day == dailyDays[0].day + 1 ? droppedRun + 1 : 0;
        dailyDays.erase(dailyDays.begin());
    }
    longestStreak = static_cast<int32_t>(std::max<int64_t>(longestStreak, LongestRunKept()));
}

int64_t PlayerStatistics::LongestRunKept() const {
    int64_t longest = 0, run = 0;
    for (size_t i = 0; i < dailyDays.size(); ++i) {
        if (i == 0)
            run = 1 + int64_t{droppedRun};
        else
            run = dailyDays[i].day == dailyDays[i - 1].day + 1 ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

const DailyDay* PlayerStatistics::DailyOn(int32_t day) const {
    auto at = std::lower_bound(dailyDays.begin(), dailyDays.end(), day,
                               [](const DailyDay& d, int32_t value) { return d.day < value; });
    return at != dailyDays.end() && at->day == day ? &*at : nullptr;
}

int32_t PlayerStatistics::CurrentStreak(int32_t today) const {
    const DailyDay* last = DailyOn(today);
    if (last == nullptr && today > 0) last = DailyOn(today - 1);
    if (last == nullptr) return 0;
    int64_t run = 1;
    for (const DailyDay* d = last; d != dailyDays.data() && (d - 1)->day == d->day - 1; --d) ++run;
    if (last - dailyDays.data() + 1 == run) run += droppedRun;
    return static_cast<int32_t>(std::min<int64_t>(run, INT32_MAX));
}

int32_t PlayerStatistics::AverageOfLast(int n) const {
    const int64_t count = std::min<int64_t>(std::max(n, 1), static_cast<int64_t>(recentScores.size()));
    if (count == 0) return 0;
    const int64_t sum = std::accumulate(recentScores.end() - count, recentScores.end(), int64_t{0});
    return static_cast<int32_t>((sum + count / 2) / count);
}

std::vector<uint8_t> PlayerStatistics::Encode() const {
    const size_t size =
        kFixedBytes + 4 * recentScores.size() + 16 * scoreHistory.size() + 12 * dailyDays.size() + kCrcBytes;
    std::vector<uint8_t> out(size, 0);
    uint8_t* p = out.data();
    auto put32 = [&p](int64_t value) {
        StoreInt32(p, static_cast<int32_t>(value));
        p += 4;
    };
    std::memcpy(p, kTag, sizeof kTag);
    p += 4;
    put32(kStatisticsVersion);
    put32(gamesFinished);
    StoreInt64(p, framesPlayed);
    p += 8;
    put32(bestScore);
    put32(longestChain);
    put32(highestLevel);
    for (int32_t n : levels) put32(n);
    for (int32_t n : chains) put32(n);
    put32(dailyGames);
    put32(droppedRun);
    put32(longestStreak);
    put32(static_cast<int64_t>(recentScores.size()));
    put32(static_cast<int64_t>(scoreHistory.size()));
    put32(static_cast<int64_t>(dailyDays.size()));
    for (int32_t score : recentScores) put32(score);
    for (const ScorePoint& point : scoreHistory) {
        put32(point.firstDay);
        put32(point.games);
        StoreInt64(p, point.scoreSum);
        p += 8;
    }
    for (const DailyDay& d : dailyDays) {
        put32(d.day);
        put32(d.bestScore);
        put32(d.plays);
    }
    StoreInt32(p, static_cast<int32_t>(Crc(out.data(), size - kCrcBytes)));
    return out;
}

PlayerStatistics::Decoded PlayerStatistics::Decode(const std::vector<uint8_t>& bytes) {
    Decoded result;
    auto fail = [&result](std::string why) {
        result.statistics = PlayerStatistics();
        result.fault = std::move(why);
        return result;
    };
    const size_t size = bytes.size();
    if (size == 0) return fail("empty");
    if (size < 4 || std::memcmp(bytes.data(), kTag, sizeof kTag) != 0) return fail("no ZSTS tag");
    if (size < kFixedBytes + kCrcBytes) return fail("cut short at " + std::to_string(size) + " bytes");
    const uint8_t* p = bytes.data() + 4;
    auto get32 = [&p] {
        const int32_t v = LoadInt32(p);
        p += 4;
        return v;
    };
    const int32_t version = get32();
    if (version != kStatisticsVersion) return fail("version " + std::to_string(version) + ", not 1");
    // The counts first: the length they give must be the file's before anything else is read.
    const int32_t recent = LoadInt32(bytes.data() + 428);
    const int32_t points = LoadInt32(bytes.data() + 432);
    const int32_t days = LoadInt32(bytes.data() + 436);
    if (recent < 0 || recent > kRecentGames) return fail(std::to_string(recent) + " recent scores");
    if (points < 0 || points > kMaxScorePoints) return fail(std::to_string(points) + " score points");
    if (days < 0 || days > kDailyDaysKept) return fail(std::to_string(days) + " daily days");
    const size_t expected = kFixedBytes + 4 * static_cast<size_t>(recent) + 16 * static_cast<size_t>(points) +
                            12 * static_cast<size_t>(days) + kCrcBytes;
    if (size < expected)
        return fail("cut short at " + std::to_string(size) + " of " + std::to_string(expected) + " bytes");
    if (size > expected) return fail("longer than its " + std::to_string(expected) + " bytes");
    if (static_cast<uint32_t>(LoadInt32(bytes.data() + size - kCrcBytes)) != Crc(bytes.data(), size - kCrcBytes))
        return fail("checksum does not match");

    PlayerStatistics& s = result.statistics;
    s.gamesFinished = get32();
    s.framesPlayed = LoadInt64(p);
    p += 8;
    s.bestScore = get32();
    s.longestChain = get32();
    s.highestLevel = get32();
    for (int32_t& n : s.levels) n = get32();
    for (int32_t& n : s.chains) n = get32();
    s.dailyGames = get32();
    s.droppedRun = get32();
    s.longestStreak = get32();
    p += 12;  // the counts, read above
    s.recentScores.resize(static_cast<size_t>(recent));
    for (int32_t& score : s.recentScores) score = get32();
    s.scoreHistory.resize(static_cast<size_t>(points));
    for (ScorePoint& point : s.scoreHistory) {
        point.firstDay = get32();
        point.games = get32();
        point.scoreSum = LoadInt64(p);
        p += 8;
    }
    s.dailyDays.resize(static_cast<size_t>(days));
    for (DailyDay& d : s.dailyDays) {
        d.day = get32();
        d.bestScore = get32();
        d.plays = get32();
    }
    std::string fault = s.FindFault();
    if (!fault.empty()) return fail(std::move(fault));
    return result;
}

// What AddGame could not have made, from empty statistics; every sum in
// 64 bits, so no count of the file can overflow one.
std::string PlayerStatistics::FindFault() const {
    const int64_t games = gamesFinished;
    if (games < 0) return "negative game count";
    if (framesPlayed < 0 || framesPlayed > games * kMaxFramesPerGame) return "play time out of reach";
    if (games == 0) {
        if (framesPlayed != 0 || bestScore != 0 || longestChain != 0 || highestLevel != 0 || dailyGames != 0)
            return "results without a game";
    } else if (bestScore < 0 || longestChain < 0 || highestLevel < 1) {
        return "best results out of range";
    }
    for (const std::vector<int32_t>* bins : {&levels, &chains}) {
        int64_t sum = 0;
        for (int32_t n : *bins) {
            if (n < 0) return "negative histogram bin";
            sum += n;
        }
        if (sum != games) return "histogram holds " + std::to_string(sum) + " of " + std::to_string(games) + " games";
    }
    if (games > 0 &&
        (LastFilledBin(levels) != LevelBin(highestLevel) || LastFilledBin(chains) != ChainBin(longestChain)))
        return "histograms do not end at the best level and chain";

    if (static_cast<int64_t>(recentScores.size()) != std::min<int64_t>(games, kRecentGames))
        return std::to_string(recentScores.size()) + " recent scores for " + std::to_string(games) + " games";
    for (int32_t score : recentScores)
        if (score < 0 || score > bestScore) return "recent score " + std::to_string(score) + " out of range";

    if (scoreHistory.empty() != (games == 0)) return "score points do not match the games";
    const int32_t width = scoreHistory.size() >= 2 ? scoreHistory.front().games : 1;
    if (!IsPowerOfTwo(width)) return "score point width " + std::to_string(width);
    // Points merge only when full, leaving half of them.
    if (width > 1 && scoreHistory.size() <= static_cast<size_t>(kMaxScorePoints / 2))
        return "score points wider than their number needs";
    int64_t covered = 0;
    for (size_t i = 0; i < scoreHistory.size(); ++i) {
        const ScorePoint& point = scoreHistory[i];
        const bool newest = i + 1 == scoreHistory.size();
        if (newest ? point.games < 1 || point.games > width : point.games != width)
            return "score point " + std::to_string(i) + " of " + std::to_string(point.games) + " games";
        if (point.firstDay < 0 || point.firstDay > kLastDay) return "score point day out of range";
        if (point.scoreSum < 0 || point.scoreSum > int64_t{point.games} * bestScore)
            return "score point sum out of range";
        covered += point.games;
    }
    if (covered != games) return "score points cover " + std::to_string(covered) + " games";

    if (dailyGames < 0 || dailyGames > games) return "daily game count out of range";
    int64_t plays = 0;
    for (size_t i = 0; i < dailyDays.size(); ++i) {
        const DailyDay& d = dailyDays[i];
        if (d.day < 0 || d.day > kLastDay) return "daily day out of range";
        if (i > 0 && d.day <= dailyDays[i - 1].day) return "daily days out of order";
        if (d.bestScore < 0 || d.bestScore > bestScore) return "daily score out of range";
        if (d.plays < 1) return "daily day without a game";
        plays += d.plays;
    }
    if (plays > dailyGames) return "daily days hold more games than were played";
    if (droppedRun < 0) return "negative dropped run";
    if (droppedRun > 0) {
        // Days are dropped only from a full list, each one a game before the oldest kept day.
        if (dailyDays.size() != static_cast<size_t>(kDailyDaysKept) || droppedRun > dailyDays.front().day ||
            droppedRun > dailyGames - plays)
            return "dropped run out of reach";
    }
    if (longestStreak < LongestRunKept() || longestStreak > dailyGames || (dailyGames > 0 && longestStreak < 1))
        return "longest streak " + std::to_string(longestStreak) + " out of reach";
    return "";
}
