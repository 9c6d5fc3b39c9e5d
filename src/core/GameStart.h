// The one way a game starts, for the title (a click on start, a dropped
// replay) and for the tools that play or check replays, so a replay starts
// the same game everywhere: the input reset, then the replay opened for
// playback or a new recording started (which draws the game's seed and seeds
// the generator with it), then the play scene made and initialised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class RunState;
class Scene;

// The input reset, then the replay at nativePath opened for playback
// (nullptr: a new recording started), then the play scene named as from's
// successor (made and initialised at once: Scene::HandOver). False when the
// file is not a replay: nothing is handed over (run.input->OpenFailure() says why).
bool StartGame(RunState& run, Scene& from, const char* nativePath);
// A new recording whose replay has the given seed (the daily game's), then
// the play scene, as StartGame starts a new game.
bool StartSeededGame(RunState& run, Scene& from, int seed);

// The same for a tool, which has no scene before the game: the play scene,
// made and initialised, for the runner to continue with (SceneRunner::Continue);
// nullptr when the file is not a replay.
std::unique_ptr<Scene> StartGameScene(RunState& run, const char* nativePath);
std::unique_ptr<Scene> StartSeededGameScene(RunState& run, int seed);
// With a replay's bytes (a tool's or a server's), never a file.
std::unique_ptr<Scene> StartReplay(RunState& run, const uint8_t* bytes, size_t size);
