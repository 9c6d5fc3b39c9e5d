#include "board/UploadCheck.h"

#include <openssl/evp.h>

#include <cstdio>
#include <vector>

#include "core/ReplayFormat.h"

namespace {

// What makes the game: its seed and what its input did (the turns and the
// stalls, frame by frame). A mouse moving between clicks, a press over
// nothing, the colour flag (the same deal in other colours), the time stamp,
// the slowdown rate and the gzip packing change none of it.
std::string GameDigest(int seed, const std::vector<PlayEvent>& events) {
    std::vector<uint8_t> game(4 + events.size() * 12);
    StoreInt32(game.data(), seed);
    uint8_t* at = game.data() + 4;
    for (const PlayEvent& e : events) {
        StoreInt32(at, e.frame);
        StoreInt32(at + 4, e.kind);
        StoreInt32(at + 8, e.value);
        at += 12;
    }
    return Sha256Hex(game.data(), game.size());
}

UploadVerdict Refuse(UploadVerdict::Kind kind, std::string why) {
    UploadVerdict verdict;
    verdict.kind = kind;
    verdict.error = std::move(why);
    return verdict;
}

}  // namespace

UploadVerdict JudgeUpload(const uint8_t* bytes, size_t size, const UploadLimits& limits) {
    using K = UploadVerdict::Kind;
    if (size == 0) return Refuse(K::Refused, "the body is empty: send the .rpy file");
    if (size > limits.maxBytes) return Refuse(K::TooLarge, "the file is larger than the board takes");
    // Read first as a whole file, unpacked no further than the longest game
    // taken; the re-play then reads the same bytes as the game reads them.
    ReplayReadRules rules;
    rules.whole = true;
    rules.maxUnpacked = kReplayHeaderSize + static_cast<int64_t>(limits.maxFrames) * kFrameRecordSize;
    ReplayData replay;
    std::string unread;
    switch (ReadReplay(bytes, size, &replay, &unread, rules)) {
        case ReplayFault::None:
            break;
        case ReplayFault::TooLong:
            return Refuse(K::TooLarge, "the replay is longer than four hours of play");
        case ReplayFault::NotAReplay:
            return Refuse(K::Refused, "not a replay: " + unread);
        default:
            return Refuse(K::Refused, "the replay file is damaged or cut short: " + unread);
    }

    UploadVerdict verdict;
    VerifyLimits verify;
    verify.maxFrames = limits.maxFrames + 1;
    verify.maxCpuSeconds = limits.maxCpuSeconds;
    verify.strict = true;
    const VerifyResult& r = verdict.result = VerifyReplay(bytes, size, verify);
    char why[200];
    if (!r.isReplay) return Refuse(K::Refused, "not a replay: " + r.reason);
    if (!r.checksumOk) return Refuse(K::Refused, "the replay's header checksum does not add up");
    if (!r.notLive.empty()) return Refuse(K::Refused, "no live game records this replay: " + r.notLive);
    if (r.timedOut) return Refuse(K::Refused, "the replay took too long to play back");
    if (r.gameOverFrame < 0) return Refuse(K::Refused, "the game in the replay does not end");
    if (!r.match) {
        std::snprintf(why, sizeof why,
                      "the replay plays to score %d, chain %d, level %d, not the %d, %d, %d its header claims", r.score,
                      r.maxChain, r.level, r.headerScore, r.headerMaxChain, r.headerLevel);
        return Refuse(K::Refused, why);
    }
    verdict.kind = K::Accepted;
    verdict.gameDigest = GameDigest(r.seed, r.events);
    return verdict;
}

std::string HexOf(const uint8_t* bytes, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

std::string Sha256Hex(const uint8_t* bytes, size_t size) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes, size, digest, &length, EVP_sha256(), nullptr);
    return HexOf(digest, length);
}
