// Scenes never include each other: a scene asks here for its successor by an
// id, and the app registers who makes each one (with the memories that
// outlive a scene, which the run state puts back on Reset).
#pragma once

class Scene;

enum class SceneId { Title, Play, Story, Ending };

// What a successor is made with: the finished game's score (ending), a script
// to load instead of the opening story (story).
struct SceneArgs {
    int score = 0;
    const char* script = nullptr;
};

using SceneMaker = Scene* (*)(const SceneArgs& args);

void RegisterScene(SceneId id, SceneMaker make);
// A new scene, not yet initialised; nullptr when nobody registered the id.
Scene* MakeScene(SceneId id, const SceneArgs& args = {});
