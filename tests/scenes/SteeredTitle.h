// The title run by the game's frame step with the player's steering, as the
// window runs it: keys and a pad become a pointer over its targets.
#pragma once

#include <memory>

#include "SceneFixture.h"
#include "core/InputState.h"
#include "core/PointerSteering.h"
#include "core/SceneRunner.h"

class SteeredTitleFixture : public SceneFixture {
protected:
    TitleScene* StartTitle() {
        // As at a program's start: no pointer or tap left from the case before.
        DropVirtualPointer();
        PresentFrame();
        TheRun().input->Update();
        steering = PointerSteering();
        runner = std::make_unique<SceneRunner>(pacer);
        runner->steering = &steering;
        auto made = std::make_unique<TitleScene>(TheRun());
        made->Initialize();
        TitleScene* title = made.get();
        runner->Start(std::move(made));
        return title;
    }
    // A key tapped: the frame that samples it, then the frame that acts on it.
    int Press(int key) {
        headless::SetKey(key, true);
        headless::SetKey(key, false);
        return runner->Step() && runner->Step();
    }

    VirtualPacer pacer{CurrentPlatform()};
    PointerSteering steering;
    std::unique_ptr<SceneRunner> runner;
};
