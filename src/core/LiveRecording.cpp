/*
 * Checks whether a replay's header and frame records look like what live play records, without
 * playing it. The header is checked first, then the records in order, and the first problem found
 * is returned as text; an empty string means none was found.
 */
#include "core/LiveRecording.h"

#include <cstdio>
#include <cstring>

#include "core/ReplayFormat.h"

namespace {

std::string AtRecord(int64_t index, const char* what) {
    char line[160];
    std::snprintf(line, sizeof line, "record %lld: %s", static_cast<long long>(index), what);
    return line;
}

}  // namespace

std::string LiveRecordingProblem(const uint8_t* header, const uint8_t* records, size_t size) {
    const ReplayHeaderFields fields = DecodeReplayHeader(header);
    if (fields.seed < 0 || fields.seed > kReplaySeedMax) return "the seed is out of the game's range";
    if (header[kHeaderEndingOneSeen] > 1) return "the colour flag is neither 0 nor 1";
    for (int i = kHeaderEndingOneSeen + 1; i < kHeaderSlowdownRate; ++i)
        if (header[i] != 0) return "the header's unused bytes are not zero";
    // The version is padded with zeros to the full field, so stray bytes after the text also count
    // as a mismatch.
    char version[kVersionSize] = {};
    std::memcpy(version, kReplayVersion, std::strlen(kReplayVersion));
    if (std::memcmp(header + kHeaderVersion, version, kVersionSize) != 0)
        return "the recording version is not the game's";
    if (size % kFrameRecordSize != 0) return "the replay is cut inside a frame record";

    const int64_t count = static_cast<int64_t>(size / kFrameRecordSize);
    for (int64_t i = 0; i < count; ++i) {
        const FrameRecord r = DecodeFrameRecord(records + i * kFrameRecordSize);
        if (r.frameNumber != i) return AtRecord(i, "its frame number is out of sequence");
        if (r.mouseX < 0 || r.mouseX >= kLiveMouseWidth || r.mouseY < 0 || r.mouseY >= kLiveMouseHeight)
            return AtRecord(i, "the mouse is outside the 640 x 480 window");
        // InputState::Update takes a button as down only while it is the sole one held, so one
        // frame cannot press both.
        if (r.leftPressed > 1 || r.rightPressed > 1 || (r.leftPressed && r.rightPressed))
            return AtRecord(i, "its buttons are not one press of one button");
        // InputState::Update stores gap + 2000 only for gaps over 1000 ms, so its smallest
        // non-zero stall is 3001.
        if (r.stallMs != 0 && r.stallMs < kLiveStallMin) return AtRecord(i, "its stall is one the game never records");
    }
    return "";
}
