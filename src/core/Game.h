// The application object: start-up, the scene loop with its frame pacing,
// and shutdown.
#pragma once

class Scene;

// Builds the scene the loop starts with (core knows no concrete scene).
using SceneFactory = Scene* (*)();

class Game {
public:
    explicit Game(SceneFactory firstScene);
    virtual ~Game();
    virtual int Initialize();   // 0 when the platform could not start
    virtual int Run();          // the scene loop; returns 1
    int WaitFrame(int period);  // releases the next frame period ms after the last one
    int UpdateInput();

    Scene* currentScene = nullptr;
    int lastFrameTick = 0;  // 32-bit tick; differences taken unsigned

private:
    SceneFactory firstScene;
};
