// The replay file: a gzip stream holding one 77-byte header and then the
// 12-byte frame records of the game. Byte tables in ReplayFormat.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One frame of recorded input, as it is in memory.
struct FrameRecord {
    int32_t frameNumber = 0;
    int16_t mouseX = 0;
    int16_t mouseY = 0;
    uint8_t leftPressed = 0;
    uint8_t rightPressed = 0;
    int16_t stallMs = 0;
};

constexpr int kReplayHeaderSize = 77;
constexpr int kFrameRecordSize = 12;
constexpr int kRecordBufferSize = 1024;
constexpr int kRecordFlushCount = 1023;
constexpr int kReplaySeedMax = 536870912;  // 2 to the power 29
constexpr const char* kReplayVersion = "1.1.1";
// 256 MB: over 22 million frames, six days of play; anything longer is no game.
constexpr int64_t kMaxReplayBytes = int64_t{1} << 28;

// Header offsets.
enum ReplayHeaderOffset {
    kHeaderTag = 0,
    kHeaderSeed = 5,
    kHeaderTimeStamp = 9,       // 20 bytes
    kHeaderEndingOneSeen = 29,  // first of 12 bytes that are otherwise zero
    kHeaderSlowdownRate = 41,
    kHeaderVersion = 49,  // 12 bytes
    kHeaderScore = 61,
    kHeaderMaxChain = 65,
    kHeaderLevel = 69,
    kHeaderChecksum = 73,
};
constexpr int kTimeStampSize = 20;
constexpr int kVersionSize = 12;

// Little-endian fields, independent of the host's byte order.
void StoreInt16(uint8_t* at, int16_t value);
void StoreInt32(uint8_t* at, int32_t value);
void StoreDouble(uint8_t* at, double value);
int16_t LoadInt16(const uint8_t* at);
int32_t LoadInt32(const uint8_t* at);
double LoadDouble(const uint8_t* at);

void EncodeFrameRecord(const FrameRecord& record, uint8_t* out12);
FrameRecord DecodeFrameRecord(const uint8_t* in12);

// The header's fields, decoded; the texts stop at their first zero byte and
// never run past their own field.
struct ReplayHeaderFields {
    int32_t seed = 0;
    std::string timeStamp;
    int endingOneSeen = 0;  // byte 29 as stored
    double slowdownRate = 0.0;
    std::string version;
    int32_t score = 0;
    int32_t maxChain = 0;
    int32_t level = 0;
    int32_t checksum = 0;
};
ReplayHeaderFields DecodeReplayHeader(const uint8_t* header);

// Sum of all 77 bytes as unsigned values, the checksum field taken as zero.
int32_t ReplayHeaderChecksum(const uint8_t* header);

// The description line shown as the window caption during playback, in cp932:
// "<time stamp> <score>点 <chain>連鎖 <level>レベル 処理落ち率:<rate> 記録バージョン<version>",
// at most 199 bytes, never ending in half a character.
std::string ReplayDescription(const uint8_t* header);

// Why a file was refused, as the title words it. TooLong only under the
// whole-file rules: the game counts a file longer than any game as Damaged.
enum class ReplayFault { None, NotAReplay, Damaged, CutShort, Missing, Unreadable, TooLong };

// A whole replay, unpacked in memory: a replay is read through before it
// plays, so a cut or damaged file is refused before it starts a game.
struct ReplayData {
    uint8_t header[kReplayHeaderSize] = {};  // bytes the file does not have are zero
    std::vector<uint8_t> records;            // everything after the header
    bool compressed = true;                  // false: a plain file
};

// How bytes are taken as a replay. The game's rules (whole false) take what
// zlib's own reader takes, so every file a player kept plays on: a plain file
// as it is, and bytes after the last gzip member that start no member as the
// end of the data. The whole-file rules (the board's) take only gzip, nothing
// after the last member, a whole header and whole frame records, and stop
// unpacking past maxUnpacked.
struct ReplayReadRules {
    bool whole = false;
    int64_t maxUnpacked = kMaxReplayBytes;  // header and records; more is TooLong (whole) or Damaged
};

// The contents of a replay file (a gzip stream; a plain one reads as it is,
// as zlib's own reader takes it). None, or why it is no replay with a
// one-line reason (empty, without the tag, cut or damaged, too long); out is
// left empty then.
ReplayFault ReadReplay(const uint8_t* bytes, size_t size, ReplayData* out, std::string* reason,
                       const ReplayReadRules& rules = {});
// The same for the file at a native path, also refused when it is missing,
// not a regular file or unreadable.
ReplayFault LoadReplayFile(const char* nativePath, ReplayData* out, std::string* reason);
// Only the file part: its bytes, unread as a replay, or why there are none.
ReplayFault ReadReplayFileBytes(const char* nativePath, std::vector<uint8_t>* out, std::string* reason);

// The header of a finished game: the tag, the given fields and the checksum.
// seed, endingOneSeen and the time stamp are already in header.
void FinishReplayHeader(uint8_t* header, const char* timeStamp, double slowdownRate, int score, int maxChain,
                        int level);
