// Arbitrary bytes as "statistics.dat", as they are and with their checksum
// made right (so the fields' own checks are reached): never a crash; a file
// read is exactly the one Encode writes back, its streaks and averages in
// range, and a game added to it gives a file that reads again. The same
// bytes as a kept replay make statistics that read again too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <zlib.h>

#include "core/PlayerStatistics.h"

namespace {

void Check(const std::vector<uint8_t>& bytes) {
    PlayerStatistics::Decoded read = PlayerStatistics::Decode(bytes);
    if (!read.fault.empty()) {
        if (!(read.statistics == PlayerStatistics())) std::abort();
        return;
    }
    PlayerStatistics& s = read.statistics;
    if (s.Encode() != bytes) std::abort();
    const int32_t best = s.BestScore();
    for (int n : {1, 10, 100}) {
        const int32_t average = s.AverageOfLast(n);
        if (average < 0 || average > best) std::abort();
    }
    int32_t newest = 0;
    for (const DailyDay& d : s.DailyDays()) {
        if (s.CurrentStreak(d.day) < 1 || s.CurrentStreak(d.day) > s.LongestStreak()) std::abort();
        if (s.DailyOn(d.day) == nullptr) std::abort();
        newest = d.day;
    }
    const int32_t next = newest < kLastDay ? newest + 1 : newest;
    if (s.CurrentStreak(next) > s.LongestStreak()) std::abort();
    // Every count and sum of a file read has room for one more game.
    if (s.GamesFinished() == INT32_MAX) return;
    if (s.AddGame(GameResult{best, s.LongestChain(), std::max(s.HighestLevel(), 1), 4000, next, true}) != 1)
        std::abort();
    if (!PlayerStatistics::Decode(s.Encode()).fault.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    Check(bytes);
    if (size >= 4) {
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(size - 4));
        for (int i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<uint8_t>(crc >> (8 * i));
        Check(bytes);
    }
    const PlayerStatistics fromReplay = StatisticsFromReplays({std::vector<uint8_t>(data, data + size)});
    if (!PlayerStatistics::Decode(fromReplay.Encode()).fault.empty()) std::abort();
    return 0;
}
