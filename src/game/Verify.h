// Verification as a library call: a replay's bytes played through the play
// scene on a headless backend and a run state of the calling thread's own,
// with no picture drawn and no file read or written. Safe on many threads at
// once, one replay per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/ReplayRunner.h"  // ReplayRun, kReplayFrameCap

struct VerifyLimits {
    long long maxFrames = kReplayFrameCap;  // play-scene frames
    double maxCpuSeconds = 0;               // of the calling thread; 0 none
    // Only what a live game can record is played (the board's rule): the
    // records must pass LiveRecordingProblem and end with the game over.
    bool strict = false;
};

struct VerifyResult : ReplayRun {
    // The header's own sum holds (checked apart from match, which compares the game's result).
    int checksumOk = 0;
    int timedOut = 0;     // the CPU limit ended the run before the game over
    std::string notLive;  // strict only: why no live game records this, "" if one can
};

// As the title plays a dropped file, with the save data at its defaults and
// endingOneSeen from the header. reason says why bytes are no replay.
VerifyResult VerifyReplay(const uint8_t* bytes, size_t size, const VerifyLimits& limits = {});
