// A script played in its framed window; R skips it; always returns to the title.
#pragma once

#include "core/Scene.h"

class StoryScene : public Scene {
public:
    StoryScene();
    ~StoryScene() override;
    int Initialize() override;
    int Update() override;
    int Draw() override;
    virtual int LoadScript(const char* gamePath);
};
