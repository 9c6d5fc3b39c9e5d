// The player's statistics: what the statistics page and the title's daily
// mark show, kept in "statistics.dat" beside the save (whose layout is
// fixed). A value type; the file's bytes go in and out, the files themselves
// are the caller's. Byte table in PlayerStatistics.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kStatisticsFile = "statistics.dat";
constexpr int32_t kStatisticsVersion = 1;

// Levels 1 to 63 have a bin each, the last bin holds 64 and higher; chains
// 0 to 30 likewise, the last bin 31 and longer.
constexpr int kLevelBins = 64;
constexpr int kChainBins = 32;
// The averages go back 100 games at most.
constexpr int kRecentGames = 100;
// The score-over-time curve: at most this many points, each the games of a
// run of equal length (a power of two) but the newest, which may be shorter.
constexpr int kMaxScorePoints = 256;
// The daily games of the last 366 days played, one entry a day.
constexpr int kDailyDaysKept = 366;
// 9999-12-31, the last day a daily game can have.
constexpr int32_t kLastDay = 2932896;

// A finished game, as the play scene ends it or a kept replay tells it.
struct GameResult {
    int32_t score = 0;
    int32_t maxChain = 0;
    int32_t level = 1;
    int64_t frames = 0;  // frames of play, 25 ms each (a pause records none)
    int32_t day = 0;     // days since 1970-01-01; the daily game's own day for a daily game
    bool daily = false;
};

// A point of the score-over-time curve.
struct ScorePoint {
    int32_t firstDay = 0;  // of the point's first game
    int32_t games = 0;
    int64_t scoreSum = 0;
    bool operator==(const ScorePoint&) const = default;
};

// A day on which the daily game was played.
struct DailyDay {
    int32_t day = 0;
    int32_t bestScore = 0;  // the best of the day, as the board ranks it
    int32_t plays = 0;
    bool operator==(const DailyDay&) const = default;
};

class PlayerStatistics {
public:
    // 0 and nothing changed for a result no game can have (a negative score
    // or chain, a level below 1, a day out of range) or when the count is full.
    int AddGame(const GameResult& game);

    int32_t GamesFinished() const { return gamesFinished; }
    int64_t FramesPlayed() const { return framesPlayed; }
    int64_t SecondsPlayed() const { return framesPlayed / 40; }
    int32_t BestScore() const { return bestScore; }
    int32_t LongestChain() const { return longestChain; }
    int32_t HighestLevel() const { return highestLevel; }
    // The mean score of the last n games (fewer when fewer were played),
    // rounded to the nearest point; 0 before the first game.
    int32_t AverageOfLast(int n) const;
    const std::vector<int32_t>& RecentScores() const { return recentScores; }  // oldest first
    const std::vector<ScorePoint>& ScoreHistory() const { return scoreHistory; }
    const std::vector<int32_t>& LevelHistogram() const { return levels; }
    const std::vector<int32_t>& ChainHistogram() const { return chains; }

    int32_t DailyGames() const { return dailyGames; }
    const std::vector<DailyDay>& DailyDays() const { return dailyDays; }  // by day
    // The daily game of that day, or nullptr when it was not played.
    const DailyDay* DailyOn(int32_t day) const;
    // Days in a row with a daily game up to `today`; a streak still stands
    // on a day whose daily game is not played yet.
    int32_t CurrentStreak(int32_t today) const;
    int32_t LongestStreak() const { return longestStreak; }

    std::vector<uint8_t> Encode() const;
    struct Decoded;
    // Never fails on any input: a file this code did not write gives its fault.
    static Decoded Decode(const std::vector<uint8_t>& bytes);

    bool operator==(const PlayerStatistics&) const = default;

private:
    void AddToHistory(int32_t score, int32_t day);
    void AddDaily(int32_t day, int32_t score);
    int64_t LongestRunKept() const;
    std::string FindFault() const;

    int32_t gamesFinished = 0;
    int64_t framesPlayed = 0;
    int32_t bestScore = 0;
    int32_t longestChain = 0;
    int32_t highestLevel = 0;
    std::vector<int32_t> levels = std::vector<int32_t>(kLevelBins, 0);
    std::vector<int32_t> chains = std::vector<int32_t>(kChainBins, 0);
    std::vector<int32_t> recentScores;
    std::vector<ScorePoint> scoreHistory;
    int32_t dailyGames = 0;
    std::vector<DailyDay> dailyDays;
    // Days in a row with a daily game just before the oldest kept day, whose
    // entries were dropped to keep the list short.
    int32_t droppedRun = 0;
    int32_t longestStreak = 0;
};

struct PlayerStatistics::Decoded {
    PlayerStatistics statistics;  // empty statistics when the file is damaged
    std::string fault;            // why the bytes are no statistics file, in English; empty when sound
};

// The statistics of the replays the player kept, from their headers, in the
// order they were saved; a replay that cannot be read or whose header does
// not add up is left out and counted in *skipped.
PlayerStatistics StatisticsFromReplays(const std::vector<std::vector<uint8_t>>& replays, int* skipped = nullptr);

// What a replay's header tells of its game; nullopt when it tells nothing
// trustworthy (not a replay, a damaged header, a result no game can have).
std::optional<GameResult> GameOfReplay(const std::vector<uint8_t>& replayFile);

// At the start: the file's bytes (nullopt: there is no file) give the
// statistics; a missing file is made from the kept replays (asked for only
// then); a damaged one starts afresh, and notice says why.
struct StatisticsStart {
    PlayerStatistics statistics;
    std::string notice;    // in English, empty unless the file was damaged
    bool madeNew = false;  // nothing sound was read: the caller writes the file at once
};
StatisticsStart StartStatistics(const std::optional<std::vector<uint8_t>>& file,
                                const std::function<std::vector<std::vector<uint8_t>>()>& keptReplays);

// The file written through writeAtomically (the platform's atomic write:
// temporary file, flush, rename), which returns 1 when done.
int WriteStatistics(const PlayerStatistics& statistics,
                    const std::function<int(const char* gamePath, const uint8_t* bytes, size_t size)>& writeAtomically);
