// A script played in its framed window; R skips it; always returns to the title.
#pragma once

#include <memory>

#include "core/Scene.h"
#include "scenes/Animation.h"

class StoryScene : public Scene {
public:
    StoryScene();
    ~StoryScene() override;
    StoryScene(const StoryScene&) = delete;
    StoryScene& operator=(const StoryScene&) = delete;

    int Initialize() override;  // the story script by progress
    int Update() override;
    void Render() const override;
    int LateUpdate() override;
    // Plays the script at gamePath; the ending calls it for an epilogue instead of Initialize.
    virtual int LoadScript(const char* gamePath);

    std::unique_ptr<Animation> animation;

    // Whether R was held in the previous frame of a story scene; kept from one story to the next.
    static int skipKeyWasDown;

private:
    void GoToTitle();

    bool running = false;  // the script has not ended this frame
};
