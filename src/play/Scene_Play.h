// One whole game as a state machine.
#pragma once

#include "core/Scene.h"

class PlayScene : public Scene {
public:
    PlayScene();
    ~PlayScene() override;
    int Initialize() override;
    int Update() override;
    int Draw() override;
};
