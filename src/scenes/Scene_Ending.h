// The ending picture chosen from the score and progress, then an epilogue or the title.
#pragma once

#include "core/Scene.h"

class EndingScene : public Scene {
public:
    EndingScene();
    ~EndingScene() override;
    int Initialize() override;
    int Update() override;
    int Draw() override;
    virtual int ChooseEnding(int score);
};
