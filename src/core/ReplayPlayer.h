// A replay being played back: its header and its frame records, read whole
// before the game starts.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReplayFormat.h"

class ReplayPlayer {
public:
    // A replay file at a native path (a dropped file), or the contents of one.
    // None, or why it is no replay (Failure() says it in a line).
    ReplayFault Open(const char* nativePath);
    ReplayFault OpenBytes(const uint8_t* bytes, size_t size);
    void Close();

    // The next frame record; false once the records run out.
    bool Next(FrameRecord* record);

    bool IsOpen() const { return open; }
    const uint8_t* Header() const { return data.header; }
    int EndingOneSeen() const { return data.header[kHeaderEndingOneSeen] != 0 ? 1 : 0; }
    const std::string& Path() const { return path; }
    const std::string& Failure() const { return failure; }
    ReplayFault Fault() const { return fault; }
    // The encoded frame records, whole or not, as the file holds them.
    const std::vector<uint8_t>& RecordBytes() const { return data.records; }
    // Whole frame records the replay holds.
    int64_t RecordCount() const { return static_cast<int64_t>(data.records.size()) / kFrameRecordSize; }

private:
    ReplayFault Opened(ReplayFault result);

    bool open = false;
    ReplayData data;
    size_t position = 0;
    std::string path;
    std::string failure;
    ReplayFault fault = ReplayFault::None;
};
