/*
 * Re-plays one replay from memory and reports how it went. It runs a fixed sequence: a headless
 * backend and the platform start, a fresh RunState opens with default save data, StartReplay turns
 * the bytes into a play scene, and PlayReplayScene runs that scene under the frame and CPU limits.
 * Bytes that start no play scene yield just a reason.
 */
#include "app/Verify.h"

#include <ctime>

#include "app/GameScenes.h"
#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/ReplayFormat.h"
#include "core/RunState.h"
#include "core/SceneRunner.h"
#include "platform/Headless.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The thread's clock is looked at after the first frame, then every so many.
constexpr long long kFramesPerClockLook = 1024;

}  // namespace

VerifyResult VerifyReplay(const uint8_t* bytes, size_t size, const VerifyLimits& limits) {
    VerifyResult result;
    headless::ThreadBackend backend;
    PlatformInit();
    {
        // Scoped by the inner braces so that the run state is destroyed before PlatformEnd.
        RunState run;
        run.flags.presentation = false;
        RegisterGameScenes(run);
        run.Open(RunStateParts{});  // save data at its defaults, never read or written
        UseDefaultGaugeColors(run);

        auto* play = dynamic_cast<PlayScene*>(StartReplay(run, bytes, size));
        if (!play) {
            result.reason = run.input->OpenFailure();
        } else {
            // A wrong sum is recorded and does not stop the replay from being played.
            result.checksumOk = ReplayHeaderChecksum(run.input->PlaybackHeader()) ==
                                LoadInt32(run.input->PlaybackHeader() + kHeaderChecksum);
            const double start = limits.maxCpuSeconds > 0 ? ThreadCpuSeconds() : 0;
            auto outOfTime = [&](long long frame) {
                // With 1024 frames per look, the clock is read at frames 1, 1025, 2049 and so on.
                if (limits.maxCpuSeconds <= 0 || frame % kFramesPerClockLook != 1) return false;
                return ThreadCpuSeconds() - start > limits.maxCpuSeconds;
            };
            // Assigns the ReplayRun base alone, which leaves checksumOk from above as it is.
            static_cast<ReplayRun&>(result) = PlayReplayScene(run, play, limits.maxFrames, outOfTime);
            result.timedOut = result.gameOverFrame < 0 && result.stoppedEarly;
        }
        run.Close();
    }
    PlatformEnd();
    return result;
}
