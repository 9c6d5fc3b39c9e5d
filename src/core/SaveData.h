// The lasting state in "savedata.dat" (256 bytes; byte table in SaveData.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// Beside the save: the last sound save before each write, and the first
// damaged save found (never overwritten).
constexpr const char* kSaveFile = "savedata.dat";
constexpr const char* kSaveBackupFile = "savedata.dat.bak";
constexpr const char* kDamagedSaveFile = "savedata.dat.damaged";

// What Read found in "savedata.dat".
struct SaveReadOutcome {
    enum Kind { Missing, Sound, DamagedStartedFresh, DamagedRestored };
    Kind kind = Missing;
    std::string fault;      // what is wrong with a damaged file, in English
    bool keptAside = true;  // false: kDamagedSaveFile held an older one, this one is dropped
};

// Why these bytes cannot be a save the game wrote; empty when they can be.
std::string FindSaveFault(const uint8_t* bytes, size_t size);

class Files;

class SaveData {
public:
    SaveData() = default;
    // A damaged file is moved aside and replaced at once by the backup, when
    // that is sound, or by the defaults; lastRead says which.
    int Read(const Files& files);
    // The file on disk, when sound, becomes the backup first.
    int Write(const Files& files);
    int InsertRanking(const RankingRecord& entry);
    // The place (1 to kRankingSize) a score would take in the ranking, 0 none.
    int RankingPlaceFor(int score) const;

    RankingRecord ranking[kRankingSize];
    uint8_t reservedBlock[96] = {};
    int32_t musicIndex = 1;
    int32_t gamesPlayed = 0;
    int32_t specialGamePlayed = 0;
    int32_t endingOneSeen = 0;

    SaveReadOutcome lastRead;
};
