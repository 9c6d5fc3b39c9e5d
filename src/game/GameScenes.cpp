#include "game/GameScenes.h"

#include "core/RunState.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Story.h"
#include "scenes/Scene_Title.h"

namespace {

// Made and initialised, as the caller of HandOver expects: Initialize draws
// the scene's random numbers there.
template <class T>
std::unique_ptr<Scene> Initialized(std::unique_ptr<T> scene) {
    if (!scene->Initialize()) return nullptr;
    return scene;
}

std::unique_ptr<Scene> MakeTitle(RunState& run, const SceneArgs&) {
    return Initialized(std::make_unique<TitleScene>(run));
}

std::unique_ptr<Scene> MakePlay(RunState& run, const SceneArgs&) {
    return Initialized(std::make_unique<PlayScene>(run));
}

// The opening story is loaded by Initialize; an epilogue comes as its script.
std::unique_ptr<Scene> MakeStory(RunState& run, const SceneArgs& args) {
    auto story = std::make_unique<StoryScene>(run);
    if (!args.script) return Initialized(std::move(story));
    story->LoadScript(args.script);
    return story;
}

// The score chooses the ending: that is its whole start.
std::unique_ptr<Scene> MakeEnding(RunState& run, const SceneArgs& args) {
    auto ending = std::make_unique<EndingScene>(run);
    ending->ChooseEnding(args.score);
    return ending;
}

}  // namespace

void RegisterGameScenes(RunState& run) {
    run.RegisterScene(SceneId::Title, MakeTitle);
    run.RegisterScene(SceneId::Play, MakePlay);
    run.RegisterScene(SceneId::Story, MakeStory);
    run.RegisterScene(SceneId::Ending, MakeEnding);
}
