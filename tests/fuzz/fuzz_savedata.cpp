// Arbitrary bytes as "savedata.dat": Read, Write, Read again must give the
// same fields, and the file written is always the 256 bytes of them.
#include <algorithm>
#include <cstring>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    fuzz::InFolder inScratch(scratch);
    fuzz::WriteInput("savedata.dat", data, size);

    SaveData first;
    first.Read();
    if (first.musicIndex < 0 || first.musicIndex > 4) std::abort();
    // Whole fields of the file are taken as they are (musicIndex apart).
    size_t whole = std::min<size_t>(size, kSaveFileSize) & ~size_t{3};
    if (whole >= 4) {
        int32_t score0 = static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                              uint32_t(data[3]) << 24);
        if (first.ranking[0].score != score0) std::abort();
    }
    first.Write();
    if (std::filesystem::file_size("savedata.dat") != kSaveFileSize) std::abort();
    if (std::filesystem::exists("savedata.dat.tmp")) std::abort();
    SaveData second;
    second.Read();
    if (!SameFields(first, second)) std::abort();
    return 0;
}
