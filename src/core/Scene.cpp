#include "core/Scene.h"

#include <cstdio>

#include "core/RunState.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/ResourceCache.h"
#include "core/SceneRunner.h"
#include "platform/Platform.h"

// A successor that was never picked up (the program ended in that frame)
// still belongs to this scene and goes with it.
Scene::~Scene() = default;

int Scene::RunFrame(bool picture, const FrameOverlay* overlay) {
    if (run->fatal.raised) return ShowFatalError();
    if (!Update()) return 0;
    Platform& platform = *run->platform;
    if (picture) {
        // Looked up (and loaded if need be) before the render, which only draws.
        // While the sound is off (M), every screen says so in its top right corner.
        const int mutedMark = run->cache && platform.GetPlayerOptions().muted ? run->cache->Get("mute.dat", kImage) : 0;
        // The game's own pointer: fullscreen, and over a replay's recorded mouse.
        const InputState* input = run->input.get();
        const int pointer = input && run->cache && (platform.IsWindowMode() == 0 || input->playingBack)
                                ? run->cache->Get("pointer.dat", kImage)
                                : 0;
        Render(platform);
        if (mutedMark) {
            platform.SetBlendMode(0, 255);
            platform.DrawImage(kMutedMarkX, kMutedMarkY, mutedMark, 1);
        }
        if (pointer) platform.DrawImage(input->mouseX, input->mouseY, pointer, 1);
        if (overlay) overlay->Render(platform);
        platform.PresentFrame();
    } else {
        platform.EndUnseenFrame();
    }
    return LateUpdate();
}

int Scene::ShowFatalError() {
    Platform& platform = *run->platform;
    platform.DrawPlainText(0, 0, run->fatal.message, MakeColor(255, 0, 0), 0);
    platform.PresentFrame();
    // Said at once, for the log and for whoever watches the program: the screen waits for a key.
    std::fprintf(stderr, "zelm: fatal error: %s\n", Cp932ToUtf8(run->fatal.message).c_str());
    std::fflush(stderr);
    platform.WaitAnyKey();
    return 0;
}

void Scene::SteeringTargets(std::vector<SteeringTarget>& /*out*/) {}

bool Scene::HandOver(SceneId next, const SceneArgs& args) {
    if (!run->CanMake(next)) return false;
    nextScene.reset();
    nextScene = run->MakeScene(next, args);
    return nextScene != nullptr;
}

void DrawFrameOutside(Canvas& canvas, int x1, int y1, int x2, int y2, unsigned int color) {
    canvas.DrawRectangle(0, 0, x1, 480, color, 1);
    canvas.DrawRectangle(0, 0, 640, y1, color, 1);
    canvas.DrawRectangle(0, y2, 640, 480, color, 1);
    canvas.DrawRectangle(x2, 0, 640, 480, color, 1);
}
