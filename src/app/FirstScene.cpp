#include "app/FirstScene.h"

#include "core/ResourceCache.h"
#include "platform/Platform.h"

// The cursor picture is asked for up front: a data folder that is missing
// shows its error on the first frame, windowed or not.
int FirstScene::Initialize() {
    theCache->Get("pointer.dat", kImage);
    return 1;
}

int FirstScene::Update() {
    if (ProcessMessage() != 0) return 0;
    if (IsKeyDown(1) == 1 && IsWindowActive()) return 0;
    Draw();
    return 1;
}

int FirstScene::Draw() {
    ClearScreen();
    DrawRectangle(0, 0, 640, 480, MakeColor(40, 32, 56), 1);
    return 1;
}
