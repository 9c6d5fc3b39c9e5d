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

#include <algorithm>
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

// The double's bits through memcpy rather than std::bit_cast, which the libc++
// of the browser build's emscripten lacks.
void StoreDouble(uint8_t* at, double value) {
    uint64_t v = 0;
    std::memcpy(&v, &value, sizeof v);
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
    double value = 0;
    std::memcpy(&value, &v, sizeof value);
    return value;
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

std::string ReplayDescription(const Language& language, const uint8_t* header) {
    // No cp932 trail byte is '%' (they start at 0x40), so a translated format is read as written.
    // TRANSLATORS: the window caption while a replay plays: time stamp, score, longest chain, level, slowdown rate, version; the filled line is cut at 199 bytes
    const std::string format = language.Tr("%s %d点 %d連鎖 %dレベル 処理落ち率:%.2f 記録バージョン%s");
    ReplayHeaderFields f = DecodeReplayHeader(header);
    // A damaged rate can print hundreds of digits; the line is cut anyway.
    char line[512];
    std::snprintf(line, sizeof line, format.c_str(), f.timeStamp.c_str(), f.score, f.maxChain, f.level, f.slowdownRate,
                  f.version.c_str());
    std::string text(line);
    CutCp932(&text, 199);
    return text;
}

namespace {

bool IsGzip(const uint8_t* bytes, size_t size) { return size >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b; }

// Unpacks the gzip members one after another as gzread does: bytes after a
// member that start no other member end the data, or are damage under the
// whole-file rules.
ReplayFault Inflate(const uint8_t* bytes, size_t size, const ReplayReadRules& rules, std::vector<uint8_t>* out,
                    std::string* why) {
    size_t at = 0;
    uint8_t chunk[16384];
    while (IsGzip(bytes + at, size - at)) {
        z_stream z{};
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
            *why = "cannot be unpacked";
            return ReplayFault::Damaged;
        }
        z.next_in = const_cast<Bytef*>(bytes + at);
        z.avail_in = static_cast<uInt>(std::min<size_t>(size - at, UINT32_MAX));
        int result = Z_OK;
        while (result == Z_OK) {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            result = inflate(&z, Z_NO_FLUSH);
            out->insert(out->end(), chunk, chunk + (sizeof chunk - z.avail_out));
            if (static_cast<int64_t>(out->size()) > rules.maxUnpacked) {
                inflateEnd(&z);
                *why = "longer than any game";
                return rules.whole ? ReplayFault::TooLong : ReplayFault::Damaged;
            }
            // Input used up before the member's end: a copy cut short.
            if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
                inflateEnd(&z);
                *why = "cut short";
                return ReplayFault::CutShort;
            }
        }
        at = size - z.avail_in;
        inflateEnd(&z);
        if (result != Z_STREAM_END) {
            *why = "damaged gzip stream";
            return ReplayFault::Damaged;
        }
    }
    if (rules.whole && at != size) {
        *why = "bytes after the gzip stream";
        return ReplayFault::Damaged;
    }
    return ReplayFault::None;
}

}  // namespace

ReplayFault ReadReplay(const uint8_t* bytes, size_t size, ReplayData* out, std::string* reason,
                       const ReplayReadRules& rules) {
    *out = ReplayData();
    std::string why;
    std::vector<uint8_t> data;
    ReplayFault fault = ReplayFault::None;
    if (IsGzip(bytes, size)) {
        // Frame records pack about eight to one: room enough that the buffer rarely grows.
        data.reserve(std::min<size_t>(size * 8 + 4096, static_cast<size_t>(rules.maxUnpacked)));
        fault = Inflate(bytes, size, rules, &data, &why);
    } else if (rules.whole) {
        fault = ReplayFault::NotAReplay;
        why = "not gzip-compressed";
    } else if (static_cast<int64_t>(size) > kMaxReplayBytes) {
        fault = ReplayFault::Damaged;
        why = "longer than any game";
    } else {
        data.assign(bytes, bytes + size);
        out->compressed = false;
    }
    if (fault == ReplayFault::None && data.empty()) {
        fault = ReplayFault::NotAReplay;
        why = "empty or unreadable";
    }
    // Header bytes the file does not have are zero, the tag's own included.
    const size_t headerBytes = std::min<size_t>(data.size(), kReplayHeaderSize);
    if (headerBytes > 0) std::memcpy(out->header, data.data(), headerBytes);
    if (fault == ReplayFault::None && std::memcmp(out->header, "ZELM\0", 5) != 0) {
        fault = ReplayFault::NotAReplay;
        why = "no ZELM tag";
    }
    if (fault == ReplayFault::None && rules.whole) {
        if (headerBytes < static_cast<size_t>(kReplayHeaderSize)) {
            fault = ReplayFault::CutShort;
            why = "cut inside the header";
        } else if ((data.size() - headerBytes) % kFrameRecordSize != 0) {
            fault = ReplayFault::CutShort;
            why = "cut inside a frame record";
        }
    }
    if (fault != ReplayFault::None) {
        if (reason) *reason = why;
        *out = ReplayData();
        return fault;
    }
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(headerBytes));
    out->records = std::move(data);
    return ReplayFault::None;
}

ReplayFault LoadReplayFile(const char* nativePath, ReplayData* out, std::string* reason) {
    *out = ReplayData();
    std::vector<uint8_t> bytes;
    const ReplayFault fault = ReadReplayFileBytes(nativePath, &bytes, reason);
    if (fault != ReplayFault::None) return fault;
    return ReadReplay(bytes.data(), bytes.size(), out, reason);
}

ReplayFault ReadReplayFileBytes(const char* nativePath, std::vector<uint8_t>* out, std::string* reason) {
    out->clear();
    auto fail = [reason](ReplayFault fault, const char* why) {
        if (reason) *reason = why;
        return fault;
    };
    if (nativePath == nullptr || nativePath[0] == '\0') return fail(ReplayFault::NotAReplay, "no file given");
    std::error_code ec;
    // The path's bytes as UTF-8: MinGW would read a plain string in another code page.
    const std::filesystem::path path(std::u8string_view(reinterpret_cast<const char8_t*>(nativePath)));
    std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return fail(ReplayFault::Missing, "no such file");
    if (std::filesystem::is_directory(status)) return fail(ReplayFault::Unreadable, "is a directory");
    // A pipe or device could block or never end.
    if (!std::filesystem::is_regular_file(status)) return fail(ReplayFault::Unreadable, "not a regular file");

    std::FILE* file = std::fopen(nativePath, "rb");
    if (file == nullptr) return fail(ReplayFault::Unreadable, "cannot be opened");
    std::vector<uint8_t>& bytes = *out;
    uint8_t block[65536];
    size_t n;
    bool tooLong = false;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        bytes.insert(bytes.end(), block, block + n);
        if (static_cast<int64_t>(bytes.size()) > kMaxReplayBytes) {
            tooLong = true;
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        bytes.clear();
        return fail(ReplayFault::Unreadable, "cannot be read");
    }
    if (tooLong) {
        if (reason) *reason = "longer than any game";
        bytes.clear();
        return ReplayFault::Damaged;
    }
    return ReplayFault::None;
}

void FinishReplayHeader(uint8_t* header, const char* timeStamp, double slowdownRate, int score, int maxChain,
                        int level) {
    // Text fields: the text, then zero bytes to the end of the field.
    auto text = [header](int at, int size, const char* value) {
        std::fill_n(header + at, size, uint8_t{0});
        std::copy_n(value, std::min<size_t>(std::strlen(value), static_cast<size_t>(size)), header + at);
    };
    text(kHeaderTimeStamp, kTimeStampSize, timeStamp);
    StoreDouble(header + kHeaderSlowdownRate, slowdownRate);
    text(kHeaderVersion, kVersionSize, kReplayVersion);
    StoreInt32(header + kHeaderScore, score);
    StoreInt32(header + kHeaderMaxChain, maxChain);
    StoreInt32(header + kHeaderLevel, level);
    StoreInt32(header + kHeaderChecksum, 0);
    std::copy_n("ZELM", 5, header + kHeaderTag);  // the tag and its zero byte
    StoreInt32(header + kHeaderChecksum, ReplayHeaderChecksum(header));
}
