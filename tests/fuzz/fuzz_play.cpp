// Arbitrary bytes as a replay handed to verification: the whole game played
// through the play scene, to its game over or a frame cap that keeps one input
// fast. Never a crash, never undefined behaviour; the verdict agrees with the
// header it read, the same bytes give the same verdict a second time, and the
// board's strict verification plays the same game when it plays one.
#include <cstdlib>
#include <tuple>

#include "FuzzSupport.h"
#include "game/Verify.h"
#include "core/ReplayFormat.h"

namespace {

// The gauge takes about 2,000 frames to end a game nobody plays; a fed stall
// can stretch a game to 65,000 frames and more, which the cap must let through.
constexpr long long kFrameCap = 100000;
// Games up to this long are played twice; the long ones (a fed gauge) would slow the fuzzer most.
constexpr int kRepeatedFrames = 20000;

auto Game(const VerifyResult& r) {
    return std::tie(r.isReplay, r.seed, r.frames, r.gameOverFrame, r.score, r.maxChain, r.level, r.match);
}

auto Fields(const VerifyResult& r) {
    return std::tuple_cat(Game(r), std::tie(r.reason, r.headerScore, r.headerMaxChain, r.headerLevel, r.endingOneSeen,
                                            r.stoppedEarly, r.checksumOk, r.timedOut, r.notLive));
}

bool SameEvents(const VerifyResult& a, const VerifyResult& b) {
    if (a.events.size() != b.events.size()) return false;
    for (size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].frame != b.events[i].frame || a.events[i].kind != b.events[i].kind ||
            a.events[i].value != b.events[i].value)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VerifyLimits limits;
    limits.maxFrames = kFrameCap;
    const VerifyResult r = VerifyReplay(data, size, limits);
    if (!r.isReplay) {
        if (r.reason.empty() || r.frames != 0 || r.gameOverFrame != -1 || r.match) std::abort();
        return 0;
    }
    ReplayData replay;
    std::string reason;
    if (ReadReplay(data, size, &replay, &reason) != ReplayFault::None) std::abort();  // played, yet unreadable
    const ReplayHeaderFields header = DecodeReplayHeader(replay.header);
    if (r.seed != header.seed || r.headerScore != header.score || r.headerMaxChain != header.maxChain ||
        r.headerLevel != header.level)
        std::abort();
    const long long records = static_cast<long long>(replay.records.size() / kFrameRecordSize);
    if (r.frames < 0 || r.frames > records || r.gameOverFrame >= kFrameCap || r.timedOut || r.stoppedEarly)
        std::abort();
    if (r.gameOverFrame >= 0 && r.frames > r.gameOverFrame + 1) std::abort();  // no record read past the end
    if (r.score < 0 || r.maxChain < 0 || r.level < 1) std::abort();
    const bool same = r.score == r.headerScore && r.maxChain == r.headerMaxChain && r.level == r.headerLevel;
    if (r.match != (r.gameOverFrame >= 0 && same)) std::abort();
    if (r.gameOverFrame >= 0 && r.gameOverFrame < kRepeatedFrames) {  // a replay plays back exactly
        const VerifyResult again = VerifyReplay(data, size, limits);
        if (Fields(again) != Fields(r) || !SameEvents(again, r)) std::abort();
    }
    // Held to what a live game records: a file that passes is the same game,
    // whose records end with its game over.
    limits.strict = true;
    const VerifyResult strict = VerifyReplay(data, size, limits);
    if (strict.notLive.empty() && !strict.timedOut) {
        if (Game(strict) != Game(r) || !SameEvents(strict, r)) std::abort();
        if (r.gameOverFrame >= 0 && r.gameOverFrame + 1 != records) std::abort();
    }
    return 0;
}
