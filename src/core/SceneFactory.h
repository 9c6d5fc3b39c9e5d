// Scenes never include each other: a scene asks the run state for its
// successor by an id, and the app registers who makes each one.
#pragma once

class RunState;
class Scene;

enum class SceneId { Title, Play, Story, Ending };
constexpr int kSceneIds = 4;

// What a successor is made with: the finished game's score (ending), a script
// to load instead of the opening story (story).
struct SceneArgs {
    int score = 0;
    const char* script = nullptr;
};

using SceneMaker = Scene* (*)(RunState& run, const SceneArgs& args);
