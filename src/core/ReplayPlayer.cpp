/*
 * Both openers close the previous replay, read the new one whole into memory and record the
 * outcome through Opened; Next then steps a byte position through the records.
 */
#include "core/ReplayPlayer.h"

ReplayFault ReplayPlayer::Open(const char* nativePath) {
    Close();
    ReplayFault result = LoadReplayFile(nativePath, &data, &failure);
    if (result == ReplayFault::None) path = nativePath;
    return Opened(result);
}

ReplayFault ReplayPlayer::OpenBytes(const uint8_t* bytes, size_t size) {
    Close();
    return Opened(ReadReplay(bytes, size, &data, &failure));
}

ReplayFault ReplayPlayer::Opened(ReplayFault result) {
    fault = result;
    open = result == ReplayFault::None;
    if (open) failure.clear();
    return result;
}

void ReplayPlayer::Close() {
    open = false;
    data = ReplayData();
    position = 0;
    path.clear();
}

bool ReplayPlayer::Next(FrameRecord* record) {
    // With 30 bytes of records, position 24 leaves 6, so the partial record is not returned.
    // position never passes the size, so the unsigned subtraction cannot wrap.
    if (!open || data.records.size() - position < static_cast<size_t>(kFrameRecordSize)) return false;
    *record = DecodeFrameRecord(data.records.data() + position);
    position += kFrameRecordSize;
    return true;
}
