/*
 * Runs one scene at a time and moves the program on by whole frames. Step goes through events,
 * frame, observer, pacing and hand-over, and last takes the input sample that the following frame
 * reads. A frame that returns 0 stops before the pacing, so nothing is sampled after it and it is
 * not counted.
 */
#include "core/SceneRunner.h"

#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/RunState.h"
#include "core/Scene.h"
#include "platform/Headless.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

VirtualPacer::VirtualPacer(Platform& platform) : clock(HeadlessPlatform::Of(platform)) {}

void VirtualPacer::WaitFrame() {
    if (clock) clock->AdvanceTime(kFramePeriodMs);
}

SceneRunner::SceneRunner(Pacer& pacer, InputFeed feed) : pacer(pacer), feed(std::move(feed)) {}

SceneRunner::~SceneRunner() = default;

void SceneRunner::Start(std::unique_ptr<Scene> first) {
    current = std::move(first);
    if (current) ++scenes;
}

void SceneRunner::Continue(std::unique_ptr<Scene> started) {
    current.reset();
    current = std::move(started);
    if (!current) return;
    ++scenes;
    Sample();
}

std::optional<SceneId> SceneRunner::CurrentId() const { return current ? current->Id() : std::nullopt; }

int SceneRunner::Step(bool picture) {
    if (!current) return 0;
    const int result = PumpEvents(*current->Run().platform, current.get()) ? current->EndProgram()
                                                                           : current->RunFrame(picture, overlay);
    if (afterFrame) afterFrame(*current, result);
    if (!result) return 0;
    pacer.WaitFrame();
    // The hand-over: the successor named in the frame takes over, and the
    // scene it replaces ends.
    if (std::unique_ptr<Scene> next = current->TakeNextScene()) {
        // Both scenes exist until this assignment, which destroys the old one: a reference that
        // afterFrame was given must not be kept past it.
        current = std::move(next);
        ++scenes;
    }
    Sample();
    ++frames;
    return 1;
}

bool SceneRunner::PumpEvents(Platform& platform, const Scene* scene) {
    if (platform.ProcessMessage() != 0) return true;
    return platform.IsKeyDown(kKeyEscape) == 1 && platform.IsWindowActive() == 1 && !(scene && scene->HandlesEscape());
}

void SceneRunner::Run() {
    while (Step()) {
    }
}

// Needs a running scene, so Step and Continue return early without one. The input's Update comes
// last, so that it picks up what the feed and the steering have just set.
void SceneRunner::Sample() {
    if (feed) feed(*current);
    if (steering) steering->Steer(*current, scenes);
    if (current->Run().input) current->Run().input->Update();
}
