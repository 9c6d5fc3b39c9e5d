/*
 * Replays a file held in memory on a private headless platform and reports whether the game it
 * produces agrees with the file's header. StartReplay opens the bytes, and PlayReplayScene then
 * plays them under a frame cap and an optional limit on the thread's CPU time. In strict mode the
 * records are also checked as a live recording, before the game is played and again against the
 * frame where it ended.
 */
#include "game/Verify.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "game/GameScenes.h"
#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/LiveRecording.h"
#include "core/ReplayFormat.h"
#include "core/RunState.h"
#include "core/SceneRunner.h"
#include "platform/Headless.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"

namespace {

// The thread's clock is looked at after the first frame, then every so many.
constexpr long long kFramesPerClockLook = 1024;

}  // namespace

VerifyResult VerifyReplay(const uint8_t* bytes, size_t size, const VerifyLimits& limits) {
    VerifyResult result;
    HeadlessPlatform headless;
    Platform& platform = headless.GetPlatform();
    platform.PlatformInit();
    {
        RunState run(platform);
        run.flags.presentation = false;
        RegisterGameScenes(run);
        run.Open(RunStateParts{});  // save data at its defaults, never read or written
        UseDefaultGaugeColors(run);

        std::unique_ptr<Scene> play = StartReplay(run, bytes, size);
        if (!AsPlay(play.get())) {
            result.reason = run.input->OpenFailure();
        } else {
            // A wrong checksum is only reported; the replay is still played.
            result.checksumOk = ReplayHeaderChecksum(run.input->PlaybackHeader()) ==
                                LoadInt32(run.input->PlaybackHeader() + kHeaderChecksum);
            const OsServices& os = platform.System();
            const double start = limits.maxCpuSeconds > 0 ? os.ThreadCpuSeconds() : 0;
            auto outOfTime = [&](long long frame) {
                // frame starts at 1, so the clock is read at frames 1, 1025, 2049 and so on; the
                // limit can be overrun by up to 1024 frames. A limit of 0 or less turns it off.
                if (limits.maxCpuSeconds <= 0 || frame % kFramesPerClockLook != 1) return false;
                return os.ThreadCpuSeconds() - start > limits.maxCpuSeconds;
            };
            long long frameCap = limits.maxFrames;
            long long records = 0;
            if (limits.strict) {
                // Counted before the run, which closes the replay at its end.
                const std::vector<uint8_t>& recorded = run.input->PlaybackRecordBytes();
                records = static_cast<long long>(recorded.size() / kFrameRecordSize);
                result.notLive = LiveRecordingProblem(run.input->PlaybackHeader(), recorded.data(), recorded.size());
                // A live recording stops at the game over: no frame plays past its records.
                frameCap = result.notLive.empty() ? std::min(frameCap, records) : 0;
            }
            // Fills only the ReplayRun part of the result; checksumOk and notLive keep what was
            // set above.
            static_cast<ReplayRun&>(result) = PlayReplayScene(run, std::move(play), frameCap, outOfTime);
            result.timedOut = result.gameOverFrame < 0 && result.stoppedEarly;
            if (limits.strict && result.notLive.empty() && !result.timedOut) {
                // With records at or above maxFrames the cap may have stopped the game, so the
                // records are not blamed. gameOverFrame counts from 0: a game over at frame 3999
                // needs exactly 4000 records.
                if (result.gameOverFrame < 0 && records < limits.maxFrames)
                    result.notLive = "the records end before the game is over";
                else if (result.gameOverFrame >= 0 && result.gameOverFrame + 1 != records)
                    result.notLive = "the replay has records after its game over";
            }
        }
        run.Close();
    }
    platform.PlatformEnd();
    return result;
}
