// Arbitrary bytes as "savedata.dat": a file the game could have written is
// taken field by field; any other is kept aside unchanged and replaced by the
// backup or the defaults. Write and Read again then give the same fields, and
// the file written is always the 256 bytes of them.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzSupport.h"
#include "core/SaveData.h"

namespace {

std::filesystem::path scratch;

void SetUpOnce() {
    if (!scratch.empty()) return;
    fuzz::StartHeadlessOnce();
    // On a RAM disk where there is one: every Write flushes to disk.
    scratch = fuzz::MakeScratch("save");
}

int32_t Le32(const uint8_t* at) {
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

std::vector<uint8_t> ReadAll(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool SameFields(const SaveData& a, const SaveData& b) {
    for (int i = 0; i < kRankingSize; ++i) {
        const RankingRecord& x = a.ranking[i];
        const RankingRecord& y = b.ranking[i];
        if (x.score != y.score || x.maxChain != y.maxChain || x.level != y.level ||
            std::memcmp(x.reserved, y.reserved, sizeof x.reserved) != 0)
            return false;
    }
    return std::memcmp(a.reservedBlock, b.reservedBlock, sizeof a.reservedBlock) == 0 && a.musicIndex == b.musicIndex &&
           a.gamesPlayed == b.gamesPlayed && a.specialGamePlayed == b.specialGamePlayed &&
           a.endingOneSeen == b.endingOneSeen;
}

constexpr int32_t kBackupGames = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::InFolder inScratch(scratch);
    std::filesystem::remove(kDamagedSaveFile);
    std::filesystem::remove(kSaveBackupFile);
    fuzz::WriteInput(kSaveFile, data, size);
    // Both replacements of a damaged file, chosen by the input: an odd length finds a sound backup.
    const bool backup = size % 2 == 1;
    if (backup) {
        uint8_t sound[kSaveFileSize] = {};
        sound[240] = 1;
        sound[244] = kBackupGames;
        fuzz::WriteInput(kSaveBackupFile, sound, sizeof sound);
    }

    SaveData first;
    first.Read(CurrentPlatform().GameFiles());
    const bool sound = FindSaveFault(data, size).empty();
    if (sound) {
        if (first.lastRead.kind != SaveReadOutcome::Sound || std::filesystem::exists(kDamagedSaveFile)) std::abort();
        if (first.ranking[0].score != Le32(data) || first.musicIndex != Le32(data + 240) ||
            first.gamesPlayed != Le32(data + 244) || first.endingOneSeen != Le32(data + 252))
            std::abort();
        // What the game relies on, checked apart from the verdict's own rules.
        if (first.musicIndex < 0 || first.musicIndex > 4) std::abort();
        if ((first.specialGamePlayed | first.endingOneSeen) & ~1) std::abort();
        for (int i = 0; i < kRankingSize; ++i) {
            if (first.ranking[i].score < 0 || first.ranking[i].maxChain < 0 || first.ranking[i].level < 0) std::abort();
            if (i > 0 && first.ranking[i].score > first.ranking[i - 1].score) std::abort();
        }
    } else {
        if (ReadAll(kDamagedSaveFile) != std::vector<uint8_t>(data, data + size)) std::abort();
        const SaveReadOutcome::Kind expected =
            backup ? SaveReadOutcome::DamagedRestored : SaveReadOutcome::DamagedStartedFresh;
        if (first.lastRead.kind != expected || first.lastRead.fault.empty()) std::abort();
        if (first.gamesPlayed != (backup ? kBackupGames : 0) || first.musicIndex != 1) std::abort();
    }
    first.Write(CurrentPlatform().GameFiles());
    if (std::filesystem::file_size(kSaveFile) != kSaveFileSize) std::abort();
    if (std::filesystem::exists("savedata.dat.tmp") || std::filesystem::exists("savedata.dat.bak.tmp")) std::abort();
    SaveData second;
    second.Read(CurrentPlatform().GameFiles());
    if (second.lastRead.kind != SaveReadOutcome::Sound || !SameFields(first, second)) std::abort();
    return 0;
}
