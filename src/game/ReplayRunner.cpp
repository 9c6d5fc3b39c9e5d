/*
 * Drives a play scene frame by frame through a SceneRunner, either from a replay's records or from
 * a bot's mouse, and collects the result in a callback after each frame. Both ways first clear the
 * run's input of an earlier recording or replay, then start the scene and give it to the runner.
 * The callbacks share the frame counter with the loop that steps the runner, and that loop ends on
 * the game over, the handover to the next scene or a cap.
 */
#include "game/ReplayRunner.h"

#include "core/GameStart.h"
#include "core/InputState.h"
#include "core/RunState.h"
#include "core/ReplayFormat.h"
#include "core/SceneRunner.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "play/Bot.h"
#include "play/Scene_Play.h"

namespace {

// Frames after the game over, for the bot to click through the show.
constexpr long long kShowFrameCap = 20000;

void TakeResult(const PlayScene& play, int* score, int* maxChain, int* level) {
    *score = play.Rules().score;
    *maxChain = play.Rules().maxChain;
    *level = play.Rules().level;
}

}  // namespace

// The scene's id decides the cast, so no other scene may report SceneId::Play.
PlayScene* AsPlay(Scene* scene) {
    return scene && scene->Id() == SceneId::Play ? static_cast<PlayScene*>(scene) : nullptr;
}

ReplayRun RunReplay(RunState& run, const char* nativePath, long long frameCap) {
    InputState& input = *run.input;
    input.StopRecording();
    input.CloseReplay();
    std::unique_ptr<Scene> play = StartGameScene(run, nativePath);
    if (!AsPlay(play.get())) {
        ReplayRun result;
        result.reason = input.OpenFailure();
        return result;
    }
    return PlayReplayScene(run, std::move(play), frameCap);
}

ReplayRun PlayReplayScene(RunState& run, std::unique_ptr<Scene> game, long long frameCap,
                          const std::function<bool(long long frame)>& stop) {
    ReplayRun result;
    // Anything but a play scene returns with isReplay still 0 and no frame played.
    if (!AsPlay(game.get())) return result;
    InputState& input = *run.input;
    VirtualPacer pacer(*run.platform);
    SceneRunner runner(pacer);
    result.isReplay = 1;
    // The header's fields are copied out now, because the replay is closed before the result is
    // compared with them.
    const ReplayHeaderFields header = DecodeReplayHeader(input.PlaybackHeader());
    result.seed = header.seed;
    result.headerScore = header.score;
    result.headerMaxChain = header.maxChain;
    result.headerLevel = header.level;
    result.endingOneSeen = input.PlaybackEndingOneSeen();

    long long frame = 0;
    // Runs inside Step, before the loop adds to frame, so the first frame counts as 0. The numbers
    // are taken after every play frame, so a run cut short still reports how far it came.
    runner.afterFrame = [&](Scene& scene, int) {
        const PlayScene* play = AsPlay(&scene);
        if (!play) return;
        result.frames = input.FrameNumber();
        TakeResult(*play, &result.score, &result.maxChain, &result.level);
        if (play->Rules().state == kStateGameOver && result.gameOverFrame < 0) {
            result.gameOverFrame = static_cast<int>(frame);
            result.events = play->Rules().events;
        }
    };
    runner.Continue(std::move(game));
    // The game over hands over to the title in the same frame. Nothing is
    // drawn: the rules alone decide the result.
    while (result.gameOverFrame < 0 && frame < frameCap && runner.Step(false)) {
        ++frame;
        // stop is given the number of frames played, 1 after the first, and is not asked about the
        // frame that ended the game.
        if (stop && result.gameOverFrame < 0 && stop(frame)) {
            result.stoppedEarly = 1;
            break;
        }
    }
    input.CloseReplay();
    result.match = result.gameOverFrame >= 0 && result.score == result.headerScore &&
                           result.maxChain == result.headerMaxChain && result.level == result.headerLevel
                       ? 1
                       : 0;
    return result;
}

BotGame PlayBotGame(RunState& run, HeadlessPlatform& platform, int seed, Bot& bot, long long frameCap, int replaySeed) {
    BotGame game;
    InputState& input = *run.input;
    // Seeded before the start, since a new game draws its replay seed from this generator.
    run.random.SeedRandom(seed);
    input.StopRecording();
    input.CloseReplay();
    std::unique_ptr<Scene> play =
        replaySeed >= 0 ? StartSeededGameScene(run, replaySeed) : StartGameScene(run, nullptr);
    if (!AsPlay(play.get())) return game;
    // Read back from the recording, so it is right for a drawn seed and a given one alike.
    game.seed = DecodeReplayHeader(input.RecordingHeader()).seed;

    long long frame = 0;
    long long showFrames = 0;
    bool finished = false;
    // The bot's mouse for the next frame; through the game-over show, a click
    // every other frame once the show takes clicks.
    InputFeed feed = [&](Scene& scene) {
        PlayScene* play = AsPlay(&scene);
        if (!play) return;
        BotInput input;
        // The game-over frame itself brings showFrames to 1, so the next feed releases the button
        // and the one after presses it.
        if (play->Rules().state == kStateGameOver)
            input.buttons = showFrames % 2 == 0 ? 1 : 0;
        else
            input = bot.Decide(*play);
        platform.SetMouse(input.mouseX, input.mouseY);
        platform.SetButtons(input.buttons);
    };
    VirtualPacer pacer(*run.platform);
    SceneRunner runner(pacer, feed);
    runner.afterFrame = [&](Scene& scene, int) {
        const PlayScene* play = AsPlay(&scene);
        if (!play) return;
        if (play->Rules().state == kStateGameOver && game.gameOverFrame < 0) {
            game.gameOverFrame = static_cast<int>(frame);
            game.frames = input.FrameNumber();
            TakeResult(*play, &game.score, &game.maxChain, &game.level);
            game.specialGame = play->Rules().specialGame;
        }
        if (game.gameOverFrame >= 0) ++showFrames;
        // A next scene means the show is over; the loop then stops before that scene gets a step.
        finished = play->GetNextScene() != nullptr;
    };
    runner.Continue(std::move(play));
    while (!finished && frame < frameCap + kShowFrameCap && runner.Step(false)) {
        ++frame;
        // The larger cap above is only for games already over. With frameCap 1000, a game still
        // going after 1000 frames stops there, while one that ended on the last of them may run
        // its show up to frame 21000.
        if (game.gameOverFrame < 0 && frame >= frameCap) break;
    }
    game.ended = game.gameOverFrame >= 0 ? 1 : 0;
    game.turns = bot.TurnsMade();
    if (finished && !input.SavedReplayPath().empty())
        game.replayPath = run.platform->GameFiles().NativePath(input.SavedReplayPath().c_str());
    // An abandoned game must not leave the run's input recording.
    if (!finished) input.StopRecording();
    return game;
}
