#include "scenes/Scene_Story.h"

#include "core/RunState.h"
#include "core/SaveData.h"
#include "platform/Keys.h"
#include "platform/Platform.h"
#include "core/SceneFactory.h"

namespace {}  // namespace

StoryScene::StoryScene(RunState& run) : Scene(run), memory(run.Memory<StoryMemory>()) {}
StoryScene::~StoryScene() = default;

int StoryScene::Initialize() {
    if (run->saveData->specialGamePlayed && !run->saveData->endingOneSeen) {
        LoadScript("dat\\story_d.dat");
    } else {
        LoadScript("dat\\story.dat");
    }
    // A script that cannot be opened ends on the first frame and returns to the title.
    return 1;
}

int StoryScene::LoadScript(const char* gamePath) {
    animation = std::make_unique<Animation>(*run->platform, run->cache.get());
    return animation->Open(run->platform->GameFiles(), gamePath);
}

void StoryScene::Render(Canvas& canvas) const {
    if (!animation) return;
    // Scaled and turned pictures look smooth; the frame that skips to the
    // title is drawn as the title draws.
    canvas.SetSamplingMode(nextScene != nullptr ? 0 : 1);
    animation->Render(canvas);
    if (running) DrawFrameOutside(canvas, 120, 90, 490, 390, MakeColor(0, 0, 0));
}

void StoryScene::GoToTitle() {
    // One successor per frame: a skip and the script's end can meet in the same frame.
    if (nextScene != nullptr) return;
    HandOver(SceneId::Title);
}

int StoryScene::Update() {
    const int rDown = run->platform->IsActionDown(Action::Back);
    if (memory.skipKeyWasDown && rDown == 0) GoToTitle();  // skip on release, not on press
    memory.skipKeyWasDown = rDown;

    running = animation != nullptr && animation->Advance();
    return 1;
}

int StoryScene::LateUpdate() {
    if (running)
        animation->Step();
    else
        GoToTitle();
    return 1;
}
