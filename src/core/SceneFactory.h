// Scenes never include each other: a scene asks for its successor by an id,
// and the app registers who makes each one.
#pragma once

#include <memory>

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

// Makes the scene ready for its first frame: made and initialised as its
// arguments ask (Initialize, or the ending chosen for the score, the
// epilogue's script loaded); nullptr when it cannot start.
using SceneMaker = std::unique_ptr<Scene> (*)(RunState& run, const SceneArgs& args);
