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
#include <cstdint>
#include <cstring>
#include <string>

#include "core/ReplayFormat.h"  // StoreInt32, LoadInt32
#include "platform/Platform.h"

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

// False when there is no file or it cannot be read. Reads one byte past the
// layout, so that a longer file shows.
static bool ReadSaveBytes(const Files& files, const char* name, uint8_t (&out)[kSaveFileSize + 1], size_t* n) {
    std::FILE* file = files.OpenGameFile(name, "rb");
    if (file == nullptr) return false;
    *n = std::fread(out, 1, sizeof out, file);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// Every bound follows from how the play scene makes a result: a line of
// length L at chain number c and level l scores (L - 3) * 10 * c * l, so at
// least 10 points for every 4 of its cells; 25 cells raise the level by one;
// each vanishing takes at least 4 cells and raises the chain by one. Every
// build wrote exactly 256 bytes, so a longer file is not one of ours either.
std::string FindSaveFault(const uint8_t* bytes, size_t size) {
    if (size < static_cast<size_t>(kSaveFileSize)) return "cut short at " + std::to_string(size) + " bytes";
    if (size > static_cast<size_t>(kSaveFileSize)) return "longer than " + std::to_string(kSaveFileSize) + " bytes";
    SaveData s;
    Decode(bytes, &s);
    int entries = 0;
    bool emptyAbove = false;
    int64_t above = INT64_MAX;
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord& r = s.ranking[i];
        const std::string at = "ranking entry " + std::to_string(i + 1) + ": ";
        const int64_t score = r.score, chain = r.maxChain, level = r.level;
        if (r.reserved[0] != 0 || r.reserved[1] != 0 || r.reserved[2] != 0) return at + "reserved fields not 0";
        if (level == 0) {
            // An empty place: all zero, and only below every played game.
            if (score != 0 || chain != 0) return at + "score or chain without a level";
            emptyAbove = true;
            continue;
        }
        if (emptyAbove) return at + "a game below an empty place";
        if (score < 0) return at + "negative score " + std::to_string(score);
        if (score > above) return at + "scored above the entry before it";
        if (level < 0) return at + "level " + std::to_string(level) + " out of range";
        if (chain < 0) return at + "chain " + std::to_string(chain) + " out of range";
        if (2 * score < 125 * (level - 1))
            return at + "level " + std::to_string(level) + " out of reach of score " + std::to_string(score);
        // Before the score's bound, which could not hold a chain of ten digits squared.
        if (4 * chain > 25 * level - 1)
            return at + "chain " + std::to_string(chain) + " out of reach of level " + std::to_string(level);
        // A chain of m scored at least 10 + 20 + ... + 10m.
        if (5 * chain * (chain + 1) > score || (score > 0 && chain == 0))
            return at + "chain " + std::to_string(chain) + " does not fit score " + std::to_string(score);
        above = score;
        ++entries;
    }
    if (s.musicIndex < 0 || s.musicIndex > 4) return "music " + std::to_string(s.musicIndex) + " out of range";
    if (s.gamesPlayed < entries)
        return std::to_string(entries) + " ranked games but " + std::to_string(s.gamesPlayed) + " played";
    if (s.specialGamePlayed != 0 && s.specialGamePlayed != 1)
        return "special game flag " + std::to_string(s.specialGamePlayed);
    if (s.endingOneSeen != 0 && s.endingOneSeen != 1) return "ending flag " + std::to_string(s.endingOneSeen);
    // The special game starts after 12 finished games and counts as the 13th.
    if (s.specialGamePlayed == 1 && s.gamesPlayed < 13)
        return "special game played after " + std::to_string(s.gamesPlayed) + " games";
    if (s.endingOneSeen == 1 && s.gamesPlayed < 1) return "ending seen with no game played";
    return "";
}

int SaveData::Read(const Files& files) {
    SetDefaults(this);
    lastRead = SaveReadOutcome{};
    uint8_t got[kSaveFileSize + 1];
    size_t n = 0;
    if (!ReadSaveBytes(files, kSaveFile, got, &n)) return 1;  // the first start, or unreadable: the defaults
    lastRead.fault = FindSaveFault(got, n);
    if (lastRead.fault.empty()) {
        lastRead.kind = SaveReadOutcome::Sound;
        Decode(got, this);
        return 1;
    }
    // The first damaged file found is the one kept: a later one is most
    // likely the same loss again.
    lastRead.keptAside = files.MoveGameFileIfAbsent(kSaveFile, kDamagedSaveFile) == 0;
    size_t backupSize = 0;
    if (ReadSaveBytes(files, kSaveBackupFile, got, &backupSize) && FindSaveFault(got, backupSize).empty()) {
        lastRead.kind = SaveReadOutcome::DamagedRestored;
        Decode(got, this);
    } else {
        lastRead.kind = SaveReadOutcome::DamagedStartedFresh;
    }
    // Replaced at once, so the next start finds a sound file and says nothing.
    Write(files);
    return 1;
}

// Atomically, so a crash, power loss or full disk leaves the old save or the new one.
int SaveData::Write(const Files& files) {
    uint8_t bytes[kSaveFileSize];
    Encode(*this, bytes);
    uint8_t onDisk[kSaveFileSize + 1];
    size_t n = 0;
    if (ReadSaveBytes(files, kSaveFile, onDisk, &n) && FindSaveFault(onDisk, n).empty())
        files.WriteGameFileAtomically(kSaveBackupFile, onDisk, n);
    files.WriteGameFileAtomically(kSaveFile, bytes, sizeof bytes);  // if not written, the game goes on
    return 1;
}

int SaveData::RankingPlaceFor(int score) const {
    // Of two equal scores the newer game stands in front.
    for (int i = 0; i < kRankingSize; ++i)
        if (score >= ranking[i].score) return i + 1;
    return 0;
}

int SaveData::InsertRanking(const RankingRecord& entry) {
    const int place = RankingPlaceFor(entry.score);
    if (place == 0) return 0;
    for (int k = kRankingSize - 1; k > place - 1; --k) ranking[k] = ranking[k - 1];
    ranking[place - 1] = entry;
    return 1;
}
