// Mouse input of every frame: live, recorded into a replay, or played back.
// The byte layouts of the replay file are in ReplayFormat.cpp.
#include "core/InputState.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "core/SaveData.h"
#include "platform/Platform.h"

InputState* theInput = nullptr;

static constexpr const char* kTempRecording = "Replay\\ReplayData.tmp";

// Tick differences are taken unsigned so the 32-bit wrap is harmless.
static int TickDiff(int later, int earlier) {
    return static_cast<int>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

InputState::InputState() { Reset(); }

InputState::~InputState() {
    StopRecording();  // an unfinished recording stays on disk as the temporary file
    CloseReplayStream(replayFile);
    replayFile = nullptr;
}

int InputState::Reset() {
    leftPressed = rightPressed = 0;
    mouseX = mouseY = 0;
    frameNumber = 0;
    recordCount = 0;
    lagMs = 0;
    startTick = endTick = lastTick = GetTickMs();
    std::memset(header, 0, sizeof header);
    std::memset(playbackHeader, 0, sizeof playbackHeader);
    recording = 0;
    // Callers stop or close what is open before they reset.
    tempFile = nullptr;
    replayFile = nullptr;
    playingBack = 0;
    nothingRecorded = 1;
    recordingPaused = 0;
    stallMs = 0;
    savedReplayPath.clear();
    // leftDown/rightDown stay: the click that started a game is no press in its first frame.
    return 1;
}

int InputState::Update() {
    if (playingBack) {
        ReadRecordedFrame();
        return 1;
    }

    GetMousePosition(&mouseX, &mouseY);

    if (IsWindowActive()) {
        // A button is down only while it is the only one held.
        int left = GetMouseButtons() == 1;
        leftPressed = left && !leftDown;
        leftDown = left;
        int right = GetMouseButtons() == 2;
        rightPressed = right && !rightDown;
        rightDown = right;
    } else {
        leftDown = leftPressed = rightDown = rightPressed = 0;
    }

    int gap = TickDiff(GetTickMs(), lastTick);
    if (gap > 1000) {
        // Clamped, not wrapped: a stall of over 30 s must not turn into a bonus.
        if (!recordingPaused) stallMs = static_cast<int16_t>(std::min<int64_t>(int64_t{gap} + 2000, 32767));
    } else {
        stallMs = 0;
    }
    if (gap > 1) lagMs = static_cast<int>(static_cast<uint32_t>(lagMs) + static_cast<uint32_t>(gap - 25));
    lastTick = GetTickMs();

    if (recording && !recordingPaused) {
        FrameRecord& r = records[recordCount];
        r.frameNumber = frameNumber;
        r.mouseX = static_cast<int16_t>(mouseX);
        r.mouseY = static_cast<int16_t>(mouseY);
        r.leftPressed = static_cast<uint8_t>(leftPressed);
        r.rightPressed = static_cast<uint8_t>(rightPressed);
        r.stallMs = stallMs;
        ++recordCount;
        ++frameNumber;
        if (recordCount >= kRecordFlushCount) FlushRecords();
    }
    return 1;
}

int InputState::ReadRecordedFrame() {
    uint8_t bytes[kFrameRecordSize];
    if (ReadReplayBytes(replayFile, bytes, kFrameRecordSize) < kFrameRecordSize) return 0;  // inputs freeze
    FrameRecord r = DecodeFrameRecord(bytes);
    if (r.frameNumber == frameNumber) {
        mouseX = r.mouseX;
        mouseY = r.mouseY;
        leftPressed = r.leftPressed;
        rightPressed = r.rightPressed;
        stallMs = r.stallMs;  // as recorded, so stored files play as before
    }
    frameNumber = static_cast<int>(static_cast<uint32_t>(frameNumber) + 1u);
    return 1;
}

int InputState::FlushRecords() {
    if (tempFile && recordCount > 0) {
        uint8_t bytes[kRecordBufferSize * kFrameRecordSize];
        for (int i = 0; i < recordCount; ++i) EncodeFrameRecord(records[i], bytes + i * kFrameRecordSize);
        size_t written = std::fwrite(bytes, kFrameRecordSize, static_cast<size_t>(recordCount), tempFile);
        // Flushed now so a full disk shows here, not silently at close.
        if (written < static_cast<size_t>(recordCount) || std::fflush(tempFile) != 0) {
            std::fclose(tempFile);
            tempFile = nullptr;
            recording = 0;
            endTick = GetTickMs();
        }
    }
    recordCount = 0;
    return 1;
}

int InputState::StartRecording() {
    if (recording) StopRecording();
    Reset();
    recording = 1;
    nothingRecorded = 0;
    tempFile = OpenGameFile(kTempRecording, "wb");
    int seed = RandomInt(kReplaySeedMax);
    SeedRandom(seed);
    StoreInt32(header + kHeaderSeed, seed);
    // The field's colours follow this flag; the replay carries the recording player's.
    header[kHeaderEndingOneSeen] = (theSaveData && theSaveData->endingOneSeen) ? 1 : 0;
    if (tempFile == nullptr) StopRecording();
    return 1;
}

int InputState::StopRecording() {
    recording = 0;
    endTick = GetTickMs();
    if (tempFile) {
        FlushRecords();
        if (tempFile) std::fclose(tempFile);
        tempFile = nullptr;
    }
    return 0;
}

void InputState::SaveReplay(int score, int maxChain, int level) {
    savedReplayPath.clear();
    if (nothingRecorded) {
        RemoveGameFile(kTempRecording);
        return;
    }
    FlushRecords();
    StopRecording();

    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[kTimeStampSize] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    std::memcpy(header + kHeaderTimeStamp, stamp, kTimeStampSize);

    int duration = TickDiff(endTick, startTick);
    double rate = lagMs * 100.0 / (static_cast<double>(lagMs) + duration);
    StoreDouble(header + kHeaderSlowdownRate, rate);
    std::memset(header + kHeaderVersion, 0, kVersionSize);
    std::memcpy(header + kHeaderVersion, kReplayVersion, std::strlen(kReplayVersion));
    StoreInt32(header + kHeaderScore, score);
    StoreInt32(header + kHeaderMaxChain, maxChain);
    StoreInt32(header + kHeaderLevel, level);
    StoreInt32(header + kHeaderChecksum, 0);
    std::memcpy(header + kHeaderTag, "ZELM\0", 5);
    StoreInt32(header + kHeaderChecksum, ReplayHeaderChecksum(header));

    char name[260];
    std::snprintf(name, sizeof name, "Replay\\zelm%s_%08d.rpy", stamp, score);
    gzFile out = gzopen(NativePath(name).c_str(), "wb");
    if (out == nullptr) return;  // the temporary recording stays

    bool complete = gzwrite(out, header, kReplayHeaderSize) == kReplayHeaderSize;
    std::FILE* in = OpenGameFile(kTempRecording, "rb");
    if (in) {
        uint8_t block[100 * kFrameRecordSize];
        size_t n;
        while ((n = std::fread(block, kFrameRecordSize, 100, in)) > 0) {
            int bytes = static_cast<int>(n) * kFrameRecordSize;
            if (gzwrite(out, block, static_cast<unsigned>(bytes)) != bytes) complete = false;
        }
        std::fclose(in);
    }
    if (gzclose(out) != Z_OK) complete = false;
    // The recording is deleted only once it is safely in the replay file.
    if (in && complete) RemoveGameFile(kTempRecording);
    if (complete) savedReplayPath = name;
}

int InputState::OpenReplay(const char* path) {
    CloseReplayStream(replayFile);  // a second drop replaces the first
    playingBack = 1;
    openFailure.clear();
    replayFile = OpenReplayStream(path, playbackHeader, &openFailure, &openFault);
    if (replayFile == nullptr) {
        CloseReplay();
        return 0;
    }
    SeedRandom(LoadInt32(playbackHeader + kHeaderSeed));
    SetMainWindowTitle(ReplayDescription(playbackHeader).c_str());
    return 1;
}

int InputState::CloseReplay() {
    int was = playingBack;
    playingBack = 0;
    CloseReplayStream(replayFile);
    replayFile = nullptr;
    return was;
}

int InputState::PlaybackEndingOneSeen() const { return playbackHeader[kHeaderEndingOneSeen] != 0 ? 1 : 0; }
