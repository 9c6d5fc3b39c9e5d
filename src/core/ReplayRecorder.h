// The recording of the game being played: frame records go to a temporary
// file as the game runs, and a finished game is kept as a replay file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ReplayFormat.h"

// The recording of the game being played, until it is kept as a replay.
constexpr const char* kTempRecording = "Replay\\ReplayData.tmp";

class Clock;
class Random;

class ReplayRecorder {
public:
    // Times the recording on clock; a new recording draws its seed from
    // random, the run's generator, and seeds it.
    ReplayRecorder(Clock& clock, Random& random) : clock(clock), random(random) {}
    ~ReplayRecorder();  // an unfinished recording stays on disk as the temporary file
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // A new recording after Forget: the seed drawn from the generator (or
    // the one given, for the daily game), which is then seeded with it, and
    // the recording player's endingOneSeen.
    void Start(int endingOneSeen, int givenSeed = -1);
    void Add(const FrameRecord& record);
    // Flushed and closed; what was recorded stays in the temporary file.
    void Stop();
    // The header of the finished game, then the recorded frames, into
    // "Replay\zelm<time stamp>_<score>.rpy". The temporary file goes once the
    // replay is safely written. Returns the game path written, "" if none.
    std::string Save(int score, int maxChain, int level, int lagMs);
    // Back to no recording, the last one's header and counts forgotten; the
    // time of a recording counts from tick.
    void Forget(int tick);

    int IsRecording() const { return recording; }
    int FrameNumber() const { return frameNumber; }
    bool NothingRecorded() const { return nothingRecorded; }
    const uint8_t* Header() const { return header; }

private:
    void Flush();

    Clock& clock;
    Random& random;
    int recording = 0;
    bool nothingRecorded = true;
    int frameNumber = 0;
    FrameRecord records[kRecordBufferSize];
    int recordCount = 0;
    std::FILE* tempFile = nullptr;
    uint8_t header[kReplayHeaderSize] = {};
    int startTick = 0;
    int endTick = 0;
};
