// All mouse input the game logic sees: sampled live, recorded into a replay,
// or read back from one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ReplayFormat.h"  // FrameRecord, the header layout

class InputState {
public:
    InputState();
    virtual ~InputState();

    int Reset();
    int Update();
    int StartRecording();
    int StopRecording();
    void SaveReplay(int score, int maxChain, int level);
    int OpenReplay(const char* path);  // a native path (a dropped file)
    int CloseReplay();

    // endingOneSeen of the player who recorded the replay being played back
    // (header byte 29), 0 or 1. The field uses it instead of the save data's
    // flag during playback, so a replay plays the same on every machine.
    int PlaybackEndingOneSeen() const;
    // Raw 77-byte headers, for the replay tool and tests.
    const uint8_t* PlaybackHeader() const { return playbackHeader; }
    const uint8_t* RecordingHeader() const { return header; }
    // Frames recorded so far, or frames consumed while playing back.
    int FrameNumber() const { return frameNumber; }
    int IsRecording() const { return recording; }
    // Why the last OpenReplay refused its file ("" after a success).
    const std::string& OpenFailure() const { return openFailure; }
    // The same, as the title words it (None after a success).
    ReplayFault OpenFault() const { return openFault; }
    // Game path of the replay file the last SaveReplay wrote, "" if none.
    const std::string& SavedReplayPath() const { return savedReplayPath; }

    int mouseX = 0;
    int mouseY = 0;
    int leftPressed = 0;
    int rightPressed = 0;
    int playingBack = 0;
    int recordingPaused = 0;
    int16_t stallMs = 0;

private:
    int ReadRecordedFrame();
    int FlushRecords();

    int leftDown = 0;
    int rightDown = 0;
    int recording = 0;
    int nothingRecorded = 0;
    int frameNumber = 0;
    FrameRecord records[kRecordBufferSize];
    int recordCount = 0;
    std::FILE* tempFile = nullptr;
    void* replayFile = nullptr;  // gzFile
    uint8_t header[kReplayHeaderSize] = {};
    uint8_t playbackHeader[kReplayHeaderSize] = {};
    int lagMs = 0;
    int startTick = 0;
    int endTick = 0;
    int lastTick = 0;
    std::string openFailure;
    ReplayFault openFault = ReplayFault::None;
    std::string savedReplayPath;
};

extern InputState* theInput;
