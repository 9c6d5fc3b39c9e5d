// The application object: start-up, the scene loop with its frame pacing,
// and shutdown.
#pragma once

#include <functional>

#include "core/PointerSteering.h"
#include "core/RunState.h"
#include "core/SceneRunner.h"

class Game {
public:
    // The run state is main's; the loop starts with the scene made for first.
    Game(RunState& run, SceneId first);
    virtual ~Game();
    virtual int Initialize();   // 0 when the platform could not start
    virtual int Run();          // the scene loop (core's SceneRunner on the real clock); returns 1
    int WaitFrame(int period);  // releases the next frame period ms after the last one
    int UpdateInput();

    int lastFrameTick = 0;  // 32-bit tick; differences taken unsigned
    // 1 fullscreen, 0 a window, given without the start question (a replay
    // opened from outside); -1 asks.
    int startFullscreen = -1;
    // The host loads the play scene's shared pictures itself, after the
    // title's first frame (RunStateParts::playPicturesLater).
    bool playPicturesLater = false;
    // For tests and the soak: input put in before each sample (none: the
    // platform's own mouse and keys), and a look at each scene after its frame.
    InputFeed inputFeed;
    std::function<void(Scene& scene, int result)> afterFrame;

protected:
    RunState& run;             // the save, input, cache and shared images of this run
    PointerSteering steering;  // the keyboard and pads of the player

private:
    SceneId first;
};

// The window's pacing: the real clock, one frame period after the last.
class GamePacer : public Pacer {
public:
    explicit GamePacer(Game& game) : game(game) {}
    void WaitFrame() override { game.WaitFrame(kFramePeriodMs); }

private:
    Game& game;
};
