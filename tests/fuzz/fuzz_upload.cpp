// Arbitrary bytes as an upload's body, judged as the board judges it: never a
// crash or undefined behaviour, every verdict with its reason, and an
// accepted game the same game however it is packed. Bytes that are not gzip
// are packed first, so that the fuzzer reaches the re-play and not only the
// gzip check.
#include <cstdlib>
#include <vector>

#include "board/UploadCheck.h"
#include "core/ReplayFormat.h"
#include "support/ReplayBytes.h"

namespace {

// Small enough that one input stays fast; the verdicts are the same rules.
UploadLimits Limits() {
    UploadLimits limits;
    limits.maxBytes = 64 << 10;
    limits.maxFrames = 100000;
    limits.maxCpuSeconds = 0;  // no clock: a verdict must not depend on the machine's load
    return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool gzip = size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
    const std::vector<uint8_t> input(data, data + size);
    const std::vector<uint8_t> body = gzip ? input : Gzip(input, 1);
    const UploadLimits limits = Limits();
    const UploadVerdict verdict = JudgeUpload(body.data(), body.size(), limits);
    if (verdict.kind != UploadVerdict::Accepted) {
        if (verdict.error.empty() || !verdict.gameDigest.empty()) std::abort();
        return 0;
    }
    const VerifyResult& r = verdict.result;
    if (!verdict.error.empty() || verdict.gameDigest.size() != 64) std::abort();
    if (!r.isReplay || !r.checksumOk || !r.match || r.timedOut || r.gameOverFrame < 0 ||
        r.frames != r.gameOverFrame + 1)
        std::abort();
    if (r.frames > limits.maxFrames) std::abort();
    // The same records packed otherwise: the same game, the same numbers.
    std::vector<uint8_t> plain;
    std::string reason;
    if (UnpackReplay(body, &plain, &reason) != ReplayFault::None) std::abort();
    const std::vector<uint8_t> repacked = Gzip(plain, 9);
    UploadLimits anySize = limits;
    anySize.maxBytes = repacked.size();
    const UploadVerdict again = JudgeUpload(repacked.data(), repacked.size(), anySize);
    if (again.kind != UploadVerdict::Accepted || again.gameDigest != verdict.gameDigest ||
        again.result.score != r.score || again.result.frames != r.frames)
        std::abort();
    return 0;
}
