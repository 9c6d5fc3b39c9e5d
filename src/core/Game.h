// The application object: start-up, the scene loop with its frame pacing,
// and shutdown.
#pragma once

#include "core/RunState.h"

class Scene;

// Builds the scene the loop starts with (core knows no concrete scene).
using SceneFactory = Scene* (*)();

class Game {
public:
    explicit Game(SceneFactory firstScene);
    virtual ~Game();
    virtual int Initialize();   // 0 when the platform could not start
    virtual int Run();          // the scene loop (core's SceneRunner on the real clock); returns 1
    int WaitFrame(int period);  // releases the next frame period ms after the last one
    int UpdateInput();

    int lastFrameTick = 0;  // 32-bit tick; differences taken unsigned

protected:
    RunState runState;  // the save, input, cache and shared images of this run

private:
    SceneFactory firstScene;
};
