// A plain screen under the game's cursor: what the game shows until the
// title screen takes its place as the first scene.
#pragma once

#include "core/Scene.h"

class FirstScene : public Scene {
public:
    int Initialize() override;
    int Update() override;
    int Draw() override;
};
