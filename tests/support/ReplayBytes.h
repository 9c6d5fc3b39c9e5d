// A replay's bytes taken apart and packed again, for the tests and the
// benchmarks that alter replays on purpose.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ReplayFormat.h"

// A gzip stream of the bytes, as the game writes its replays.
inline std::vector<uint8_t> Gzip(const std::vector<uint8_t>& plain, int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, plain.size()) + 64);
    z.next_in = const_cast<uint8_t*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The replay unpacked: header, then records.
inline ReplayFault UnpackReplay(const std::vector<uint8_t>& file, std::vector<uint8_t>* plain, std::string* reason) {
    ReplayData data;
    const ReplayFault fault = ReadReplay(file.data(), file.size(), &data, reason);
    plain->assign(kReplayHeaderSize + data.records.size(), 0);
    std::copy_n(data.header, kReplayHeaderSize, plain->begin());
    std::copy(data.records.begin(), data.records.end(), plain->begin() + kReplayHeaderSize);
    return fault;
}
