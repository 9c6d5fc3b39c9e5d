// The scene loop's hand-over without its pacing: a frame, then the swap to a
// named successor, as Game::Run does. Input is sampled by the caller.
#pragma once

#include "core/Scene.h"

class SceneLoop {
public:
    explicit SceneLoop(Scene* first) : current(first) {}
    ~SceneLoop() { delete current; }
    SceneLoop(const SceneLoop&) = delete;
    SceneLoop& operator=(const SceneLoop&) = delete;

    // Runs the current scene's frame; returns its result. swapped tells whether a successor took over.
    int Frame() {
        const int result = current->RunFrame();
        swapped = false;
        if (Scene* next = current->GetNextScene()) {
            current->*Access::Next() = nullptr;  // the loop owns the successor now
            delete current;
            current = next;
            swapped = true;
        }
        return result;
    }

    Scene* current;
    bool swapped = false;

private:
    // nextScene is protected; a member pointer named through a derived class reaches it, as Game's friendship does.
    struct Access : Scene {
        static Scene* Scene::*Next() { return &Access::nextScene; }
    };
};
