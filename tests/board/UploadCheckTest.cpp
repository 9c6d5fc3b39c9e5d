// The upload judgement on forgeries that play back consistently: a game whose
// header claims just what its re-play gives, yet with input the game never records.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "app/Verify.h"
#include "board/UploadCheck.h"

namespace {

void SetStall(std::vector<uint8_t>& unpacked, size_t record, int16_t stall) {
    StoreInt16(unpacked.data() + kReplayHeaderSize + record * kFrameRecordSize + 10, stall);
}

// The idle fixture with one stall changed, its records run on (idle) to the
// game over that stall gives, and its header made to claim that game's result.
std::vector<uint8_t> IdleGameWithStall(int16_t stall) {
    std::vector<uint8_t> plain = Unpacked(FixtureBytes("before-idle-404.rpy"));
    SetStall(plain, 0, stall);
    const VerifyResult first = VerifyReplay(plain.data(), plain.size());
    EXPECT_GE(first.gameOverFrame, 0);
    std::vector<uint8_t> last(plain.end() - kFrameRecordSize, plain.end());
    plain.resize(kReplayHeaderSize + static_cast<size_t>(first.gameOverFrame + 1) * kFrameRecordSize);
    for (size_t at = kReplayHeaderSize, n = 0; at < plain.size(); at += kFrameRecordSize, ++n) {
        if (LoadInt32(plain.data() + at) == static_cast<int32_t>(n)) continue;
        std::copy(last.begin(), last.end(), plain.begin() + static_cast<ptrdiff_t>(at));
        StoreInt32(plain.data() + at, static_cast<int32_t>(n));
        StoreInt16(plain.data() + at + 10, 0);
    }
    StoreInt32(plain.data() + kHeaderScore, first.score);
    StoreInt32(plain.data() + kHeaderMaxChain, first.maxChain);
    StoreInt32(plain.data() + kHeaderLevel, first.level);
    FixChecksum(plain);
    const VerifyResult whole = VerifyReplay(plain.data(), plain.size());
    EXPECT_TRUE(whole.match && whole.checksumOk) << stall;
    EXPECT_EQ(whole.frames, whole.gameOverFrame + 1) << stall;
    return Gzip(plain);
}

TEST(UploadCheck, RefusesANegativeStallEvenWhenTheGamePlaysBackAsClaimed) {
    struct Case {
        int16_t stall;
        bool accepted;
    };
    // 4000: a stall the game records (a 2 s gap) and which only shortens the game.
    const Case cases[] = {{0, true}, {4000, true}, {32767, true}, {-1, false}, {-1000, false}};
    int idleFrames = 0;
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = IdleGameWithStall(c.stall);
        const UploadVerdict verdict = JudgeUpload(file.data(), file.size(), UploadLimits{});
        EXPECT_EQ(verdict.kind == UploadVerdict::Accepted, c.accepted) << c.stall << ": " << verdict.error;
        if (c.stall == 0) idleFrames = verdict.result.frames;
        if (c.stall > 0) {
            EXPECT_LT(verdict.result.frames, idleFrames) << c.stall;
        }
        if (!c.accepted) {
            EXPECT_NE(verdict.error.find("negative stall"), std::string::npos) << verdict.error;
        }
    }
}

}  // namespace
