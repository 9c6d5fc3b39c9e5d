#include "game/GameScenes.h"

#include "core/RunState.h"
#include "play/Scene_Play.h"
#include "scenes/Scene_Ending.h"
#include "scenes/Scene_Story.h"
#include "scenes/Scene_Title.h"

namespace {

Scene* MakeTitle(RunState& run, const SceneArgs&) { return new TitleScene(run); }

Scene* MakePlay(RunState& run, const SceneArgs&) { return new PlayScene(run); }

// The opening story is loaded by Initialize; an epilogue comes as its script.
Scene* MakeStory(RunState& run, const SceneArgs& args) {
    auto* story = new StoryScene(run);
    if (args.script) story->LoadScript(args.script);
    return story;
}

Scene* MakeEnding(RunState& run, const SceneArgs& args) {
    auto* ending = new EndingScene(run);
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
