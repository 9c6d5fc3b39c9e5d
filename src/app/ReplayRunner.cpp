/*
 * Plays whole games undrawn, from a replay file or with a bot at the mouse, and returns their
 * results. Both ways first end whatever theInput was recording or playing, then start a game and
 * step it through a SceneRunner. An afterFrame hook copies the results out of the play scene as it
 * runs, because another scene may have taken over by the time the loop ends.
 */
#include "app/ReplayRunner.h"

#include "core/GameStart.h"
#include "core/InputState.h"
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
    *score = play.score;
    *maxChain = play.maxChain;
    *level = play.level;
}

}  // namespace

ReplayRun RunReplay(const char* nativePath, long long frameCap) {
    ReplayRun run;
    theInput->StopRecording();
    theInput->CloseReplay();
    VirtualPacer pacer;
    SceneRunner runner(pacer);
    auto* play = dynamic_cast<PlayScene*>(StartGame(nullptr, nativePath));
    if (!play) {
        run.reason = theInput->OpenFailure();
        return run;
    }
    run.isReplay = 1;
    const ReplayHeaderFields header = DecodeReplayHeader(theInput->PlaybackHeader());
    run.seed = header.seed;
    run.headerScore = header.score;
    run.headerMaxChain = header.maxChain;
    run.headerLevel = header.level;
    run.endingOneSeen = theInput->PlaybackEndingOneSeen();

    long long frame = 0;
    runner.afterFrame = [&](Scene& scene, int) {
        // Once the title has taken over, the pointer is only compared, not followed.
        if (&scene != play) return;
        run.frames = theInput->FrameNumber();
        TakeResult(*play, &run.score, &run.maxChain, &run.level);
        // Counted from 0, as frame goes up only after Step returns; a negative value means no game
        // over yet.
        if (play->state == kStateGameOver && run.gameOverFrame < 0) run.gameOverFrame = static_cast<int>(frame);
    };
    runner.Continue(play);
    // The game over hands over to the title in the same frame.
    // Nothing is drawn: the rules alone decide the result.
    while (run.gameOverFrame < 0 && frame < frameCap && runner.Step(false)) ++frame;
    theInput->CloseReplay();
    // A replay stopped by frameCap never matches, even with equal numbers. With a game over, a
    // header of 5200, 4, 7 against a run of 5200, 3, 7 gives 0.
    run.match = run.gameOverFrame >= 0 && run.score == run.headerScore && run.maxChain == run.headerMaxChain &&
                        run.level == run.headerLevel
                    ? 1
                    : 0;
    return run;
}

BotGame PlayBotGame(int seed, Bot& bot, long long frameCap) {
    BotGame game;
    SeedRandom(seed);
    theInput->StopRecording();
    theInput->CloseReplay();
    auto* play = dynamic_cast<PlayScene*>(StartGame(nullptr, nullptr));
    if (!play) return game;
    // The game's seed is read back from the recording, not taken to be the bot's seed.
    game.seed = DecodeReplayHeader(theInput->RecordingHeader()).seed;

    long long frame = 0;
    long long showFrames = 0;
    bool finished = false;
    // The bot's mouse for the next frame; through the game-over show, a click
    // every other frame once the show takes clicks.
    InputFeed feed = [&](Scene& scene) {
        if (&scene != play) return;
        BotInput input;
        // The game-over frame already raised showFrames to 1, so the next frame has the button up
        // and the one after has it down.
        if (play->state == kStateGameOver)
            input.buttons = showFrames % 2 == 0 ? 1 : 0;
        else
            input = bot.Decide(*play);
        headless::SetMouse(input.mouseX, input.mouseY);
        headless::SetButtons(input.buttons);
    };
    VirtualPacer pacer;
    SceneRunner runner(pacer, feed);
    runner.afterFrame = [&](Scene& scene, int) {
        if (&scene != play) return;
        // Taken once, at the game over; a game cut off earlier keeps BotGame's initial score,
        // chain and level.
        if (play->state == kStateGameOver && game.gameOverFrame < 0) {
            game.gameOverFrame = static_cast<int>(frame);
            game.frames = theInput->FrameNumber();
            TakeResult(*play, &game.score, &game.maxChain, &game.level);
        }
        if (game.gameOverFrame >= 0) ++showFrames;
        finished = play->GetNextScene() != nullptr;
    };
    runner.Continue(play);
    // With frameCap 1000, a game not over after 1000 frames stops there, while one over at 990 may
    // run its show up to frame 21000.
    while (!finished && frame < frameCap + kShowFrameCap && runner.Step(false)) {
        ++frame;
        if (game.gameOverFrame < 0 && frame >= frameCap) break;
    }
    game.ended = game.gameOverFrame >= 0 ? 1 : 0;
    game.turns = bot.TurnsMade();
    // A game can count as ended yet have no replayPath, when its show did not finish.
    if (finished && !theInput->SavedReplayPath().empty())
        game.replayPath = NativePath(theInput->SavedReplayPath().c_str());
    if (!finished) theInput->StopRecording();
    return game;
}
