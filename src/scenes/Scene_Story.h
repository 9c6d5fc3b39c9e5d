// A script played in its framed window; R skips it; always returns to the title.
#pragma once

class Canvas;

#include <memory>

#include "core/Scene.h"
#include "scenes/Animation.h"

// Whether R was held in the previous frame of a story scene; kept from one story to the next.
struct StoryMemory {
    int skipKeyWasDown = 0;
};

class StoryScene : public Scene {
public:
    explicit StoryScene(RunState& run);
    ~StoryScene() override;
    StoryScene(const StoryScene&) = delete;
    StoryScene& operator=(const StoryScene&) = delete;

    int Initialize() override;  // the story script by progress
    int Update() override;
    void Render(Canvas& canvas) const override;
    int LateUpdate() override;
    // Plays the script at gamePath; the ending calls it for an epilogue instead of Initialize.
    int LoadScript(const char* gamePath);

    std::unique_ptr<Animation> animation;

private:
    void GoToTitle();

    StoryMemory& memory;
    bool running = false;  // the script has not ended this frame
};
