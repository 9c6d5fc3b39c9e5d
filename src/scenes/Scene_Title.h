// The first scene: menu, music, ranking, progress pictures, dropped replays.
#pragma once

#include "core/Scene.h"

class TitleScene : public Scene {
public:
    TitleScene();
    ~TitleScene() override;
    int Initialize() override;
    int Update() override;
    int Draw() override;
};
