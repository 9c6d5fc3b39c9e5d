#include "core/SceneRunner.h"

#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/RunState.h"
#include "core/Scene.h"
#include "platform/Headless.h"
#include "platform/Keys.h"
#include "platform/Platform.h"

void VirtualPacer::WaitFrame() { headless::AdvanceTime(kFramePeriodMs); }

SceneRunner::SceneRunner(Pacer& pacer, InputFeed feed) : pacer(pacer), feed(std::move(feed)) {}

SceneRunner::~SceneRunner() { delete current; }

void SceneRunner::Start(Scene* first) {
    delete current;
    current = first;
    if (current) current->Initialize();
}

void SceneRunner::Continue(Scene* started) {
    delete current;
    current = started;
    if (current) Sample();
}

int SceneRunner::Step(bool picture) {
    if (!current) return 0;
    const int result = PumpEvents(current) ? current->EndProgram() : current->RunFrame(picture, overlay);
    if (afterFrame) afterFrame(*current, result);
    if (!result) return 0;
    pacer.WaitFrame();
    if (Scene* next = current->TakeNextScene()) {
        delete current;
        current = next;
    }
    Sample();
    ++frames;
    return 1;
}

bool SceneRunner::PumpEvents(const Scene* scene) {
    if (ProcessMessage() != 0) return true;
    return IsKeyDown(kKeyEscape) == 1 && IsWindowActive() == 1 && !(scene && scene->HandlesEscape());
}

void SceneRunner::Run() {
    while (Step()) {
    }
}

void SceneRunner::Sample() {
    if (feed) feed(*current);
    if (steering) steering->Steer(*current);
    if (current->Run().input) current->Run().input->Update();
}
