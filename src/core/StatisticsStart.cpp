// Where the statistics come from: the file, or on the first start the
// replays the player kept, so a player of an earlier build does not start
// from nothing.
//
// What a kept replay tells: its header holds the score, the longest chain,
// the level, the seed and the local time it was saved (no time zone); its
// frame records are the frames played (a pause records none). A daily game
// is told only by its seed: the formula's daily seed (DailySeed) of a day
// near the save's date marks one, since the title plays that seed when no
// board answers. A board's ranked daily seed comes from the board's secret
// and cannot be told from any other seed, so such a game counts here as an
// ordinary one.
#include <algorithm>
#include <string>
#include <tuple>

#include "core/DailySeed.h"
#include "core/PlayerStatistics.h"
#include "core/ReplayFormat.h"

namespace {

struct KeptGame {
    GameResult game;
    std::string savedAt;  // "%Y%m%d_%H%M%S", which sorts by time
    int32_t seed = 0;
};

// By the time saved; games saved in the same second in an order of their own,
// so the folder's listing order changes nothing.
bool SavedBefore(const KeptGame& a, const KeptGame& b) {
    const GameResult& x = a.game;
    const GameResult& y = b.game;
    return std::tie(a.savedAt, x.score, x.maxChain, x.level, x.frames, a.seed) <
           std::tie(b.savedAt, y.score, y.maxChain, y.level, y.frames, b.seed);
}

// The local date of a time stamp "YYYYMMDD_HHMMSS", as days since 1970-01-01.
bool DayOfTimeStamp(const std::string& stamp, int32_t* day) {
    if (stamp.size() != 15 || stamp[8] != '_') return false;
    for (size_t i = 9; i < 15; ++i)
        if (stamp[i] < '0' || stamp[i] > '9') return false;
    const int hour = (stamp[9] - '0') * 10 + (stamp[10] - '0');
    const int minute = (stamp[11] - '0') * 10 + (stamp[12] - '0');
    const int second = (stamp[13] - '0') * 10 + (stamp[14] - '0');
    if (hour > 23 || minute > 59 || second > 60) return false;
    int64_t days = 0;
    if (!ParseUtcDay(stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2), &days)) return false;
    *day = static_cast<int32_t>(days);
    return true;
}

std::optional<KeptGame> ReadKeptGame(const std::vector<uint8_t>& file) {
    ReplayData data;
    if (ReadReplay(file.data(), file.size(), &data, nullptr) != ReplayFault::None) return std::nullopt;
    const ReplayHeaderFields h = DecodeReplayHeader(data.header);
    // The game's own replays always add up; a header that does not is damaged, and so are its numbers.
    if (h.checksum != ReplayHeaderChecksum(data.header)) return std::nullopt;
    KeptGame kept;
    if (!DayOfTimeStamp(h.timeStamp, &kept.game.day)) return std::nullopt;
    kept.savedAt = h.timeStamp;
    kept.seed = h.seed;
    kept.game.score = h.score;
    kept.game.maxChain = h.maxChain;
    kept.game.level = h.level;
    kept.game.frames = static_cast<int64_t>(data.records.size() / kFrameRecordSize);
    // The seed is drawn when the game starts (UTC), the stamp is the local
    // time it was saved: with time zones from -12 to +14 hours and a game of
    // less than a day, a daily seed's day is within two days before and one
    // after the stamp's date. A drawn seed falls there once in 2^27 games.
    const int64_t seedDay = DayOfDailySeed(h.seed);
    if (h.seed >= 0 && h.seed < kReplaySeedMax && seedDay >= kept.game.day - 2 && seedDay <= kept.game.day + 1) {
        kept.game.daily = true;
        kept.game.day = static_cast<int32_t>(seedDay);
    }
    if (kept.game.score < 0 || kept.game.maxChain < 0 || kept.game.level < 1) return std::nullopt;
    return kept;
}

}  // namespace

std::optional<GameResult> GameOfReplay(const std::vector<uint8_t>& replayFile) {
    const std::optional<KeptGame> kept = ReadKeptGame(replayFile);
    if (!kept) return std::nullopt;
    return kept->game;
}

PlayerStatistics StatisticsFromReplays(const std::vector<std::vector<uint8_t>>& replays, int* skipped) {
    std::vector<KeptGame> games;
    int left = 0;
    for (const std::vector<uint8_t>& file : replays) {
        if (std::optional<KeptGame> kept = ReadKeptGame(file))
            games.push_back(std::move(*kept));
        else
            ++left;
    }
    // In the order they were played: the curve and the recent scores depend on it.
    std::sort(games.begin(), games.end(), SavedBefore);
    PlayerStatistics statistics;
    for (const KeptGame& kept : games)
        if (statistics.AddGame(kept.game) == 0) ++left;
    if (skipped) *skipped = left;
    return statistics;
}

StatisticsStart StartStatistics(const std::optional<std::vector<uint8_t>>& file,
                                const std::function<std::vector<std::vector<uint8_t>>()>& keptReplays) {
    StatisticsStart start;
    if (!file) {
        start.statistics = StatisticsFromReplays(keptReplays());
        start.madeNew = true;
        return start;
    }
    PlayerStatistics::Decoded read = PlayerStatistics::Decode(*file);
    if (!read.fault.empty()) {
        start.notice = std::string(kStatisticsFile) + ": " + read.fault + "; the statistics start afresh";
        start.madeNew = true;
        return start;
    }
    start.statistics = std::move(read.statistics);
    return start;
}

int WriteStatistics(
    const PlayerStatistics& statistics,
    const std::function<int(const char* gamePath, const uint8_t* bytes, size_t size)>& writeAtomically) {
    const std::vector<uint8_t> bytes = statistics.Encode();
    return writeAtomically(kStatisticsFile, bytes.data(), bytes.size());
}
