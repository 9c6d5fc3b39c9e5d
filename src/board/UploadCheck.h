// The judgement of one upload: the file's bytes re-played with the
// verification call, and the answer the board gives. Nothing the client
// claims is taken; the entry's numbers are the re-play's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/Verify.h"

struct UploadLimits {
    size_t maxBytes = 4u << 20;        // the body, as sent (gzip)
    int maxFrames = 4 * 60 * 60 * 40;  // four hours of 25 ms frames
    double maxCpuSeconds = 2.0;        // re-play time of one upload, of its worker's CPU
};

struct UploadVerdict {
    enum Kind { Accepted, TooLarge, Refused } kind = Refused;
    std::string error;    // why, for TooLarge and Refused
    VerifyResult result;  // the re-play, for Accepted
    // SHA-256 (hex) of what makes the game: seed, colour set and input
    // records. Two files of one game, however packed or stamped, share it.
    std::string gameDigest;
};

// Only a whole gzip replay counts: the header's checksum holds, a live game
// could have recorded it (strict verification: its records end with the game
// over), and it ends with the score, chain and level of the header. The size is measured before anything is kept, so a
// small body that unpacks to a large one costs nothing.
UploadVerdict JudgeUpload(const uint8_t* bytes, size_t size, const UploadLimits& limits);

// SHA-256 of the bytes, lower-case hex.
std::string Sha256Hex(const uint8_t* bytes, size_t size);
// The bytes as lower-case hex.
std::string HexOf(const uint8_t* bytes, size_t size);
