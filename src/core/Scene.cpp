#include "core/Scene.h"

#include <cstdio>

#include "core/RunState.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/ResourceCache.h"
#include "core/SceneRunner.h"
#include "platform/Platform.h"

// A successor that was never picked up (the program ended in that frame)
// still belongs to this scene.
Scene::~Scene() { delete nextScene; }

int Scene::RunFrame(bool picture, const FrameOverlay* overlay) {
    if (run->fatal.raised) return ShowFatalError();
    if (!Update()) return 0;
    if (picture) {
        Render(*run->platform);
        // While the sound is off (M), every screen says so in its top right corner.
        if (run->cache && GetPlayerOptions().muted) {
            SetBlendMode(0, 255);
            DrawImage(kMutedMarkX, kMutedMarkY, run->cache->Get("mute.dat", kImage), 1);
        }
        // The game's own pointer: fullscreen, and over a replay's recorded mouse.
        const InputState* input = run->input.get();
        if (input && run->cache && (IsWindowMode() == 0 || input->playingBack))
            DrawImage(input->mouseX, input->mouseY, run->cache->Get("pointer.dat", kImage), 1);
        if (overlay) overlay->Render(*run->platform);
        PresentFrame();
    } else {
        EndUnseenFrame();
    }
    return LateUpdate();
}

int Scene::ShowFatalError() const {
    DrawPlainText(0, 0, run->fatal.message, MakeColor(255, 0, 0), 0);
    PresentFrame();
    // Said at once, for the log and for whoever watches the program: the screen waits for a key.
    std::fprintf(stderr, "zelm: fatal error: %s\n", Cp932ToUtf8(run->fatal.message).c_str());
    std::fflush(stderr);
    WaitAnyKey();
    return 0;
}

void Scene::SteeringTargets(std::vector<SteeringTarget>& /*out*/) {}

void Scene::HandOver(Scene* next) {
    if (next == nextScene) return;
    delete nextScene;
    nextScene = next;
}

Scene* Scene::TakeNextScene() {
    Scene* next = nextScene;
    nextScene = nullptr;
    return next;
}

void DrawFrameOutside(Canvas& canvas, int x1, int y1, int x2, int y2, unsigned int color) {
    canvas.DrawRectangle(0, 0, x1, 480, color, 1);
    canvas.DrawRectangle(0, 0, 640, y1, color, 1);
    canvas.DrawRectangle(0, y2, 640, 480, color, 1);
    canvas.DrawRectangle(x2, 0, 640, 480, color, 1);
}
