// Whole games on the headless backend through the scene runner, started as
// the title starts them: a replay played from its file, or a game played by
// the Bot, recorded and kept as a finished game keeps it. They run in the
// given run state (open, with its input, cache and save data, and the game's
// scenes registered) on the headless backend. No picture is drawn.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "play/PlayEvent.h"

class Bot;
class HeadlessPlatform;
class PlayScene;
class RunState;
class Scene;

constexpr long long kReplayFrameCap = 10000000;

struct ReplayRun {
    int isReplay = 0;    // 0: the file could not be opened as a replay
    std::string reason;  // why not, when isReplay is 0
    int seed = 0;
    int frames = 0;          // records consumed
    int gameOverFrame = -1;  // 0-based play-scene frame whose gauge tick ended the game
    int score = 0;
    int maxChain = 0;
    int level = 0;
    int headerScore = 0;
    int headerMaxChain = 0;
    int headerLevel = 0;
    int endingOneSeen = 0;          // header byte 29, which the field follows
    int match = 0;                  // the game ended with the header's score, maxChain and level
    int stoppedEarly = 0;           // the caller's stop ended the run before the game over
    std::vector<PlayEvent> events;  // the game's turns and stalls, up to the game over
};

// Plays the replay at nativePath to its game over, as a file dropped on the title.
ReplayRun RunReplay(RunState& run, const char* nativePath, long long frameCap = kReplayFrameCap);

// Plays a replay's play scene, already started, to its game over (or the cap,
// or until stop(frame) says so); the scene goes to the runner and ends there.
ReplayRun PlayReplayScene(RunState& run, std::unique_ptr<Scene> play, long long frameCap,
                          const std::function<bool(long long frame)>& stop = {});

// The scene as the play scene it is, told by its id; nullptr for any other.
PlayScene* AsPlay(Scene* scene);

struct BotGame {
    int ended = 0;           // the gauge ended the game within the cap
    int seed = 0;            // the replay's seed (drawn from the bot's seed as a new game draws it)
    int frames = 0;          // records written: play-scene frames up to the game over, inclusive
    int gameOverFrame = -1;  // as in ReplayRun
    int score = 0;
    int maxChain = 0;
    int level = 0;
    int turns = 0;
    int specialGame = 0;     // the save data made it the special game
    std::string replayPath;  // native path of the kept replay, "" if none was written
};

// The run's generator seeded with seed, then a new game started as a click on
// start starts it, played by the bot through the mouse of platform (the one
// the run stands on); the bot clicks through the game-over show, and the
// finished game is kept by the play scene's own FinishGame (ranking, save,
// and the replay by the settings' rule in the working folder's "zelm.ini").
// replaySeed: the replay's seed given, as the daily game gives it (-1: drawn).
BotGame PlayBotGame(RunState& run, HeadlessPlatform& platform, int seed, Bot& bot, long long frameCap = kReplayFrameCap,
                    int replaySeed = -1);
