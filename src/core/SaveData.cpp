// The save file "savedata.dat": 256 bytes, little-endian, no header.
// Written and read field by field:
//   offset size  content
//     0    144   ranking: 6 records of 24 bytes (score, max chain, level,
//                3 reserved), each int32; best score first
//   144     96   reserved block, kept as read
//   240      4   musicIndex (note: before gamesPlayed)
//   244      4   gamesPlayed
//   248      4   specialGamePlayed
//   252      4   endingOneSeen
#include "core/SaveData.h"

#include <cstdio>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/ReplayFormat.h"  // StoreInt32, LoadInt32
#include "platform/Platform.h"

static constexpr const char* kSaveFile = "savedata.dat";
static constexpr int kRecordBytes = 24;
static constexpr int kReservedOffset = 144;
static constexpr int kMusicOffset = 240;
static constexpr int kDefaultMusic = 1;

static void Encode(const SaveData& s, uint8_t* out) {
    for (int i = 0; i < kRankingSize; ++i) {
        uint8_t* at = out + static_cast<ptrdiff_t>(i) * kRecordBytes;
        const RankingRecord& r = s.ranking[i];
        StoreInt32(at + 0, r.score);
        StoreInt32(at + 4, r.maxChain);
        StoreInt32(at + 8, r.level);
        for (int k = 0; k < 3; ++k) StoreInt32(at + 12 + static_cast<ptrdiff_t>(4) * k, r.reserved[k]);
    }
    std::memcpy(out + kReservedOffset, s.reservedBlock, sizeof s.reservedBlock);
    StoreInt32(out + kMusicOffset, s.musicIndex);
    StoreInt32(out + 244, s.gamesPlayed);
    StoreInt32(out + 248, s.specialGamePlayed);
    StoreInt32(out + 252, s.endingOneSeen);
}

static void Decode(const uint8_t* in, SaveData* s) {
    for (int i = 0; i < kRankingSize; ++i) {
        const uint8_t* at = in + static_cast<ptrdiff_t>(i) * kRecordBytes;
        RankingRecord& r = s->ranking[i];
        r.score = LoadInt32(at + 0);
        r.maxChain = LoadInt32(at + 4);
        r.level = LoadInt32(at + 8);
        for (int k = 0; k < 3; ++k) r.reserved[k] = LoadInt32(at + 12 + static_cast<ptrdiff_t>(4) * k);
    }
    std::memcpy(s->reservedBlock, in + kReservedOffset, sizeof s->reservedBlock);
    s->musicIndex = LoadInt32(in + kMusicOffset);
    s->gamesPlayed = LoadInt32(in + 244);
    s->specialGamePlayed = LoadInt32(in + 248);
    s->endingOneSeen = LoadInt32(in + 252);
}

static void SetDefaults(SaveData* s) {
    for (RankingRecord& r : s->ranking) r = RankingRecord{};
    std::memset(s->reservedBlock, 0, sizeof s->reservedBlock);
    s->musicIndex = kDefaultMusic;
    s->gamesPlayed = 0;
    s->specialGamePlayed = 0;
    s->endingOneSeen = 0;
}

int SaveData::Read() {
    SetDefaults(this);
    std::FILE* file = OpenGameFile(kSaveFile, "rb");
    if (file == nullptr) return 1;
    uint8_t bytes[kSaveFileSize];
    Encode(*this, bytes);  // the defaults, for whatever a short file lacks
    uint8_t got[kSaveFileSize];
    size_t n = std::fread(got, 1, sizeof got, file);
    std::fclose(file);
    // Only whole 4-byte fields count; a longer file is read as far as 256 bytes.
    std::memcpy(bytes, got, n & ~size_t{3});
    Decode(bytes, this);
    // A damaged or hand-edited value would index past the five music pictures.
    if (musicIndex < 0 || musicIndex > 4) musicIndex = kDefaultMusic;
    return 1;
}

// Atomically, so a crash, power loss or full disk leaves the old save or the new one.
int SaveData::Write() {
    uint8_t bytes[kSaveFileSize];
    Encode(*this, bytes);
    WriteGameFileAtomically(kSaveFile, bytes, sizeof bytes);  // if not written, the game goes on
    return 1;
}

int SaveData::InsertRanking(const RankingRecord& entry) {
    for (int i = 0; i < kRankingSize; ++i) {
        // Of two equal scores the newer game stands in front.
        if (entry.score >= ranking[i].score) {
            for (int k = kRankingSize - 1; k > i; --k) ranking[k] = ranking[k - 1];
            ranking[i] = entry;
            return 1;
        }
    }
    return 0;
}
