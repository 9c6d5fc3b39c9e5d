/*
 * Lets core build each scene through a plain function picked by SceneId, without knowing the scene
 * classes, and hands RunState the functions that deal with state kept outside the scenes.
 */
#include "app/GameScenes.h"

#include "core/RunState.h"
#include "core/SceneFactory.h"
#include "objects/Obj_Vanish.h"
#include "play/PlaySettings.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Story.h"
#include "scenes/Scene_Title.h"

namespace {

Scene* MakeTitle(const SceneArgs&) { return new TitleScene(); }

Scene* MakePlay(const SceneArgs&) { return new PlayScene(); }

// The opening story is loaded by Initialize; an epilogue comes as its script.
Scene* MakeStory(const SceneArgs& args) {
    auto* story = new StoryScene();
    if (args.script) story->LoadScript(args.script);
    return story;
}

Scene* MakeEnding(const SceneArgs& args) {
    auto* ending = new EndingScene();
    // The score has to go in here: the caller gets back a plain Scene pointer.
    ending->ChooseEnding(args.score);
    return ending;
}

// The flag is a static member, so it would otherwise carry over from one StoryScene to the next.
void ResetStoryMemory() { StoryScene::skipKeyWasDown = 0; }

}  // namespace

void RegisterGameScenes() {
    RegisterScene(SceneId::Title, MakeTitle);
    RegisterScene(SceneId::Play, MakePlay);
    RegisterScene(SceneId::Story, MakeStory);
    RegisterScene(SceneId::Ending, MakeEnding);
    RunState::AddMemory(ResetTitleMemory);
    RunState::AddMemory(ResetPlaySceneMemory);
    RunState::AddMemory(ResetStoryMemory);
    RunState::AddMemory(DestroyParticlePool);
    RunState::AddMemory(ForgetGaugeColors);
}
