/*
 * Drives a play scene frame by frame until its game over and collects the figures. Both runners
 * first clear the shared input object of recording and playback, then open a replay or start a new
 * recording, and only then set up the scene. In each round the scene runs first and the input is
 * updated after it, so an update serves the next frame.
 */
#include "play/PlayRunner.h"

#include <cstdio>

#include "core/InputState.h"
#include "core/ReplayFormat.h"
#include "core/SaveData.h"
#include "platform/Platform.h"
#include "play/Bot.h"
#include "play/Scene_Play.h"

ReplayRun RunReplay(const char* nativePath, long long frameCap) {
    ReplayRun run;
    theInput->StopRecording();
    theInput->CloseReplay();
    theInput->Reset();
    if (theInput->OpenReplay(nativePath) == 0) return run;
    run.isReplay = 1;

    ReplayHeaderFields header = DecodeReplayHeader(theInput->PlaybackHeader());
    run.seed = header.seed;
    run.headerScore = header.score;
    run.headerMaxChain = header.maxChain;
    run.headerLevel = header.level;
    run.endingOneSeen = theInput->PlaybackEndingOneSeen();
    // Set before Initialize, which reads the save's flag as it sets up the scene.
    theSaveData->endingOneSeen = run.endingOneSeen;

    auto* scene = new PlayScene();
    scene->Initialize();
    for (long long frame = 0; frame < frameCap; ++frame) {
        if (scene->RunFrame() == 0) break;
        // Leaving here skips the Update below, so the input's frame count stays where the game
        // ended.
        if (scene->state == kStateGameOver) {
            run.gameOverFrame = (int)frame;
            break;
        }
        theInput->Update();
    }
    run.frames = theInput->FrameNumber();
    run.score = scene->score;
    run.maxChain = scene->maxChain;
    run.level = scene->level;
    // A run stopped by the cap still has gameOverFrame at -1 and so never matches, even when the
    // figures are equal.
    run.match = run.gameOverFrame >= 0 && run.score == run.headerScore && run.maxChain == run.headerMaxChain &&
                        run.level == run.headerLevel
                    ? 1
                    : 0;
    theInput->CloseReplay();
    delete scene;  // and the title it named at its game over
    return run;
}

BotGame PlayBotGame(int seed, Bot& bot, BotInputFeed feed, long long frameCap) {
    BotGame game;
    SeedRandom(seed);
    theInput->StopRecording();
    theInput->CloseReplay();
    theInput->Reset();
    theInput->StartRecording();

    auto* scene = new PlayScene();
    scene->Initialize();
    for (long long frame = 0; frame < frameCap; ++frame) {
        if (scene->RunFrame() == 0) break;
        ++game.frames;
        if (scene->state == kStateGameOver) {
            game.ended = 1;
            break;
        }
        feed(bot.Decide(*scene));
        theInput->Update();
    }
    game.score = scene->score;
    game.maxChain = scene->maxChain;
    game.level = scene->level;
    game.turns = bot.TurnsMade();

    if (game.ended) {
        theInput->SaveReplay(game.score, game.maxChain, game.level);
        ReplayHeaderFields header = DecodeReplayHeader(theInput->RecordingHeader());
        // The name is rebuilt from the header's time stamp and the score padded to eight digits,
        // so 12340 ends in _00012340.rpy. Opening it shows whether the file is there; if it does
        // not open, replayPath stays empty.
        char name[300];
        std::snprintf(name, sizeof name, "Replay\\zelm%s_%08d.rpy", header.timeStamp.c_str(), game.score);
        std::string native = NativePath(name);
        if (std::FILE* f = std::fopen(native.c_str(), "rb")) {
            std::fclose(f);
            game.replayPath = native;
        }
    } else {
        theInput->StopRecording();
    }
    delete scene;
    return game;
}
