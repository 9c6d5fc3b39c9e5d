// The lasting state in "savedata.dat" (256 bytes; byte table in SaveData.cpp).
#pragma once

#include <cstdint>

// Holds the ranking, counters and music choice that Read fills and Write stores whole.
// InsertRanking changes memory only: it shifts lower records down, drops the last, and returns 0
// when the score is below all six.
struct RankingRecord {
    int32_t score = 0;
    int32_t maxChain = 0;
    int32_t level = 0;
    int32_t reserved[3] = {0, 0, 0};
};

constexpr int kRankingSize = 6;
constexpr int kSaveFileSize = 256;

class SaveData {
public:
    SaveData() = default;
    int Read();
    int Write();
    int InsertRanking(const RankingRecord& entry);

    RankingRecord ranking[kRankingSize];
    uint8_t reservedBlock[96] = {};
    int32_t musicIndex = 1;
    int32_t gamesPlayed = 0;
    int32_t specialGamePlayed = 0;
    int32_t endingOneSeen = 0;
};
