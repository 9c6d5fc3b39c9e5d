// Runs whole games of the play scene without the scene loop: a replay played
// back as the title plays a dropped file, or a game played by the Bot and
// recorded as the title records a new game. Frame by frame as the loop does
// (the scene's RunFrame, then theInput->Update). Needs theInput, theCache and
// theSaveData up, normally on the headless backend.
#pragma once

#include <string>

class Bot;
struct BotInput;

// Hands the bot's mouse and buttons to the platform for the next input
// sample, and moves the clock on by one frame (headless::SetMouse, SetButtons
// and AdvanceTime(25) in the tool and tests).
using BotInputFeed = void (*)(const BotInput& input);

constexpr long long kReplayFrameCap = 10000000;

struct ReplayRun {
    int isReplay = 0;  // 0: the file could not be opened as a replay
    int seed = 0;
    int frames = 0;          // records consumed
    int gameOverFrame = -1;  // play-scene frame (0-based) whose gauge tick ended the game
    int score = 0;
    int maxChain = 0;
    int level = 0;
    int headerScore = 0;
    int headerMaxChain = 0;
    int headerLevel = 0;
    int endingOneSeen = 0;
    int match = 0;  // score, maxChain and level equal the header's
};

// Plays the replay at nativePath. The save data's endingOneSeen takes the
// header's value for the game (and keeps it afterwards).
ReplayRun RunReplay(const char* nativePath, long long frameCap = kReplayFrameCap);

struct BotGame {
    int ended = 0;   // the gauge ended the game within the cap
    int frames = 0;  // play-scene frames run, the game-over frame included
    int score = 0;
    int maxChain = 0;
    int level = 0;
    int turns = 0;
    std::string replayPath;  // native path of the saved replay, "" if none was written
};

// SeedRandom(seed), then Reset and StartRecording as the title does, the game
// played by the bot until the gauge ends it, then SaveReplay as FinishGame
// would. The replay goes to the current directory's Replay folder.
BotGame PlayBotGame(int seed, Bot& bot, BotInputFeed feed, long long frameCap = kReplayFrameCap);
