// All mouse input the game logic sees, once a frame: sampled live (and then
// recorded), or read back from a replay. The recording and the playback are
// their own classes; this one samples, and measures how late frames come.
#pragma once

#include <cstdint>
#include <string>

#include "core/ReplayPlayer.h"
#include "core/ReplayRecorder.h"

class Platform;
class Random;

class InputState {
public:
    // Samples the platform's mouse and clock; a replay opened for playback
    // seeds random, the run's generator.
    InputState(Platform& platform, Random& random);
    ~InputState();

    int Reset();
    int Update();
    // endingOneSeen: the recording player's, which the replay carries.
    // seed: the replay's seed, or -1 to draw one as a new game does.
    int StartRecording(int endingOneSeen = 0, int seed = -1);
    int StopRecording();
    void SaveReplay(int score, int maxChain, int level);
    int OpenReplay(const char* path);  // a native path (a dropped file)
    int OpenReplayBytes(const uint8_t* bytes, size_t size);
    int CloseReplay();

    // endingOneSeen of the player who recorded the replay being played back
    // (header byte 29), 0 or 1. The field uses it instead of the save data's
    // flag during playback, so a replay plays the same on every machine.
    int PlaybackEndingOneSeen() const { return player.EndingOneSeen(); }
    // Raw 77-byte headers, for the replay tool and tests.
    const uint8_t* PlaybackHeader() const { return player.Header(); }
    const std::vector<uint8_t>& PlaybackRecordBytes() const { return player.RecordBytes(); }
    const uint8_t* RecordingHeader() const { return recorder.Header(); }
    // Frames recorded so far, or frames consumed while playing back.
    int FrameNumber() const { return frameNumber; }
    int IsRecording() const { return recorder.IsRecording(); }
    // Native path of the replay being played back ("" when none).
    const std::string& PlaybackPath() const { return player.Path(); }
    // Why the last OpenReplay refused its file ("" after a success).
    const std::string& OpenFailure() const { return player.Failure(); }
    // The same, as the title words it (None after a success).
    ReplayFault OpenFault() const { return player.Fault(); }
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
    int Opened(ReplayFault fault);

    Platform& platform;
    Random& random;
    ReplayRecorder recorder;
    ReplayPlayer player;
    int leftDown = 0;
    int rightDown = 0;
    int frameNumber = 0;  // frames recorded, or played back
    int lagMs = 0;
    int lastTick = 0;
    std::string savedReplayPath;
};
