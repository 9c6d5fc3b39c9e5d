// Replay file layout. Written and read field by field, little-endian; never
// as a dumped struct, so the file is the same on every compiler and host.
//
// Uncompressed content of the gzip stream: one header, then frame records.
//
// ReplayHeader, 77 bytes:
//   offset size  field
//    0      5    tag "ZELM" and a zero byte
//    5      4    random seed, int32, 0..536870912
//    9     20    time stamp of saving, "%Y%m%d_%H%M%S" then zero bytes
//   29      1    endingOneSeen of the recording player, 0 or 1
//   30     11    zero
//   41      8    slowdown rate in percent, IEEE-754 double
//   49     12    recording version "1.1.1" then zero bytes
//   61      4    score, int32
//   65      4    maximum chain, int32
//   69      4    level, int32
//   73      4    checksum, int32: sum of the 77 bytes (unsigned) with this field zero
//
// FrameRecord, 12 bytes, one per recorded frame:
//   offset size  field
//    0      4    frame number, int32, 0 for the first recorded frame
//    4      2    mouse x, int16
//    6      2    mouse y, int16
//    8      1    left pressed this frame, 0/1
//    9      1    right pressed this frame, 0/1
//   10      2    stall value, int16 (stallMs)
#include "core/ReplayFormat.h"

#include <zlib.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Language.h"
#include "platform/Platform.h"

void StoreInt16(uint8_t* at, int16_t value) {
    uint16_t v = static_cast<uint16_t>(value);
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

void StoreInt32(uint8_t* at, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

void StoreDouble(uint8_t* at, double value) {
    uint64_t v = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int16_t LoadInt16(const uint8_t* at) { return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8))); }

int32_t LoadInt32(const uint8_t* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

double LoadDouble(const uint8_t* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return std::bit_cast<double>(v);
}

void EncodeFrameRecord(const FrameRecord& record, uint8_t* out) {
    StoreInt32(out + 0, record.frameNumber);
    StoreInt16(out + 4, record.mouseX);
    StoreInt16(out + 6, record.mouseY);
    out[8] = record.leftPressed;
    out[9] = record.rightPressed;
    StoreInt16(out + 10, record.stallMs);
}

FrameRecord DecodeFrameRecord(const uint8_t* in) {
    FrameRecord record;
    record.frameNumber = LoadInt32(in + 0);
    record.mouseX = LoadInt16(in + 4);
    record.mouseY = LoadInt16(in + 6);
    record.leftPressed = in[8];
    record.rightPressed = in[9];
    record.stallMs = LoadInt16(in + 10);
    return record;
}

static std::string TextField(const uint8_t* at, size_t size) {
    size_t n = 0;
    while (n < size && at[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

ReplayHeaderFields DecodeReplayHeader(const uint8_t* header) {
    ReplayHeaderFields f;
    f.seed = LoadInt32(header + kHeaderSeed);
    f.timeStamp = TextField(header + kHeaderTimeStamp, kTimeStampSize);
    f.endingOneSeen = header[kHeaderEndingOneSeen];
    f.slowdownRate = LoadDouble(header + kHeaderSlowdownRate);
    f.version = TextField(header + kHeaderVersion, kVersionSize);
    f.score = LoadInt32(header + kHeaderScore);
    f.maxChain = LoadInt32(header + kHeaderMaxChain);
    f.level = LoadInt32(header + kHeaderLevel);
    f.checksum = LoadInt32(header + kHeaderChecksum);
    return f;
}

int32_t ReplayHeaderChecksum(const uint8_t* header) {
    uint32_t sum = 0;
    for (int i = 0; i < kReplayHeaderSize; ++i) {
        if (i >= kHeaderChecksum && i < kHeaderChecksum + 4) continue;
        sum += header[i];
    }
    return static_cast<int32_t>(sum);
}

static bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void CutCp932(std::string* text, size_t maxBytes) {
    size_t end = 0;
    while (end < text->size()) {
        size_t step = IsCp932LeadByte(static_cast<unsigned char>((*text)[end])) ? 2 : 1;
        if (end + step > maxBytes || end + step > text->size()) break;
        end += step;
    }
    text->resize(end);
}

std::string ReplayDescription(const uint8_t* header) {
    // No cp932 trail byte is '%' (they start at 0x40), so a translated format is read as written.
    // TRANSLATORS: the window caption while a replay plays: time stamp, score, longest chain, level, slowdown rate, version; the filled line is cut at 199 bytes
    const std::string format = Tr("%s %d点 %d連鎖 %dレベル 処理落ち率:%.2f 記録バージョン%s");
    ReplayHeaderFields f = DecodeReplayHeader(header);
    // A damaged rate can print hundreds of digits; the line is cut anyway.
    char line[512];
    std::snprintf(line, sizeof line, format.c_str(), f.timeStamp.c_str(), f.score, f.maxChain, f.level, f.slowdownRate,
                  f.version.c_str());
    std::string text(line);
    CutCp932(&text, 199);
    return text;
}

void* OpenReplayStream(const char* nativePath, uint8_t* header, std::string* reason, ReplayFault* fault) {
    std::memset(header, 0, kReplayHeaderSize);
    if (fault) *fault = ReplayFault::NotAReplay;
    auto fail = [reason](const char* why) -> void* {
        if (reason) *reason = why;
        return nullptr;
    };
    if (nativePath == nullptr || nativePath[0] == '\0') return fail("no file given");
    std::error_code ec;
    std::filesystem::file_status status = std::filesystem::status(nativePath, ec);
    if (ec || !std::filesystem::exists(status)) return fail("no such file");
    if (std::filesystem::is_directory(status)) return fail("is a directory");
    // A pipe or device could block or never end.
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");

    gzFile file = gzopen(nativePath, "rb");
    if (file == nullptr) return fail("cannot be opened");
    int got = ReadReplayBytes(file, header, kReplayHeaderSize);
    if (got <= 0) {
        gzclose(file);
        std::memset(header, 0, kReplayHeaderSize);
        return fail("empty or unreadable");
    }
    if (std::memcmp(header, "ZELM\0", 5) != 0) {
        gzclose(file);
        std::memset(header, 0, kReplayHeaderSize);
        return fail("no ZELM tag");
    }
    // Read through once, so a cut or damaged stream is refused before it
    // starts a game, not found out halfway through.
    uint8_t chunk[16384];
    int64_t total = got;
    bool damaged = false;
    for (;;) {
        int n = ReadReplayBytes(file, chunk, sizeof chunk, &damaged);
        total += n;
        if (damaged || n < static_cast<int>(sizeof chunk)) break;
        if (total > kMaxReplayBytes) {
            if (fault) *fault = ReplayFault::Damaged;
            gzclose(file);
            std::memset(header, 0, kReplayHeaderSize);
            return fail("longer than any game");
        }
    }
    if (damaged) {
        // Z_BUF_ERROR: the stream stops before its end, as a copy cut short does.
        int err = Z_OK;
        gzerror(file, &err);
        bool cut = err == Z_BUF_ERROR;
        if (fault) *fault = cut ? ReplayFault::CutShort : ReplayFault::Damaged;
        gzclose(file);
        std::memset(header, 0, kReplayHeaderSize);
        return fail(cut ? "cut short" : "damaged gzip stream");
    }
    if (fault) *fault = ReplayFault::Damaged;
    if (gzrewind(file) != 0 || ReadReplayBytes(file, header, kReplayHeaderSize) != got) {
        gzclose(file);
        std::memset(header, 0, kReplayHeaderSize);
        return fail("cannot be read again");
    }
    if (fault) *fault = ReplayFault::None;
    return file;
}

int64_t CountRemainingReplayBytes(void* stream) {
    uint8_t block[kFrameRecordSize * 4096];
    int64_t bytes = 0;
    for (;;) {
        int n = ReadReplayBytes(stream, block, sizeof block);
        bytes += n;
        if (n < static_cast<int>(sizeof block)) return bytes;
    }
}

int ReadReplayBytes(void* stream, uint8_t* buffer, int len, bool* damaged) {
    if (damaged) *damaged = false;
    if (stream == nullptr) return 0;
    gzFile file = static_cast<gzFile>(stream);
    int total = 0;
    while (total < len) {
        int n = gzread(file, buffer + total, static_cast<unsigned>(len - total));
        if (n <= 0) {
            int err = Z_OK;
            gzerror(file, &err);
            // Z_BUF_ERROR: the stream ends before the gzip trailer (a cut file).
            if (damaged && (n < 0 || (err != Z_OK && err != Z_STREAM_END))) *damaged = true;
            break;
        }
        total += n;
    }
    return total;
}

void CloseReplayStream(void* stream) {
    if (stream) gzclose(static_cast<gzFile>(stream));
}
