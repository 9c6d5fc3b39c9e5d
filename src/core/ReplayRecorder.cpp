#include "core/ReplayRecorder.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>
#include <ctime>

#include "platform/Platform.h"
#include "platform/Random.h"

ReplayRecorder::~ReplayRecorder() { Stop(); }

void ReplayRecorder::Forget(int tick) {
    startTick = endTick = tick;
    recording = 0;
    nothingRecorded = true;
    frameNumber = 0;
    recordCount = 0;
    tempFile = nullptr;  // callers stop what is open first
    std::memset(header, 0, sizeof header);
}

void ReplayRecorder::Start(int endingOneSeen, int givenSeed) {
    recording = 1;
    nothingRecorded = false;
    tempFile = OpenGameFile(kTempRecording, "wb");
    int seed = givenSeed >= 0 ? givenSeed : random.RandomInt(kReplaySeedMax);
    random.SeedRandom(seed);
    StoreInt32(header + kHeaderSeed, seed);
    // The field's colours follow this flag; the replay carries the recording player's.
    header[kHeaderEndingOneSeen] = endingOneSeen ? 1 : 0;
    if (tempFile == nullptr) Stop();
}

void ReplayRecorder::Add(const FrameRecord& record) {
    records[recordCount] = record;
    // The caller's number is replaced by the recorder's own count, so frames run 0, 1, 2 without
    // gaps.
    records[recordCount].frameNumber = frameNumber;
    ++recordCount;
    ++frameNumber;
    if (recordCount >= kRecordFlushCount) Flush();
}

void ReplayRecorder::Flush() {
    if (tempFile && recordCount > 0) {
        uint8_t bytes[kRecordBufferSize * kFrameRecordSize];
        for (int i = 0; i < recordCount; ++i)
            EncodeFrameRecord(records[i], bytes + static_cast<ptrdiff_t>(i) * kFrameRecordSize);
        size_t written = std::fwrite(bytes, kFrameRecordSize, static_cast<size_t>(recordCount), tempFile);
        // Flushed now so a full disk shows here, not silently at close.
        if (written < static_cast<size_t>(recordCount) || std::fflush(tempFile) != 0) {
            std::fclose(tempFile);
            tempFile = nullptr;
            recording = 0;
            endTick = clock.GetTickMs();
        }
    }
    recordCount = 0;
}

void ReplayRecorder::Stop() {
    recording = 0;
    endTick = clock.GetTickMs();
    if (tempFile) {
        Flush();
        if (tempFile) std::fclose(tempFile);
        tempFile = nullptr;
    }
}

std::string ReplayRecorder::Save(int score, int maxChain, int level, int lagMs) {
    if (nothingRecorded) {
        RemoveGameFile(kTempRecording);
        return "";
    }
    Flush();
    Stop();

    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[kTimeStampSize] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);

    // Tick differences are taken unsigned so the 32-bit wrap is harmless.
    int duration = static_cast<int>(static_cast<uint32_t>(endTick) - static_cast<uint32_t>(startTick));
    double rate = lagMs * 100.0 / (static_cast<double>(lagMs) + duration);
    FinishReplayHeader(header, stamp, rate, score, maxChain, level);

    char name[260];
    std::snprintf(name, sizeof name, "Replay\\zelm%s_%08d.rpy", stamp, score);
    // Written aside and renamed once whole, so no crash leaves half a replay.
    const std::string part = std::string(name) + ".tmp";
    gzFile out = gzopen(NativePath(part.c_str()).c_str(), "wb");
    if (out == nullptr) return "";  // the temporary recording stays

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
    if (!complete) {
        RemoveGameFile(part.c_str());
        return "";  // the temporary recording stays
    }
    if (PublishGameFile(part.c_str(), name) != 0) return "";
    // The recording is deleted only once it is safely in the replay file.
    if (in) RemoveGameFile(kTempRecording);
    return name;
}
