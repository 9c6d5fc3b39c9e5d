// The one way a game starts, for the title (a click on start, a dropped
// replay) and for the tools that play or check replays, so a replay starts
// the same game everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

class Scene;

class RunState;

// The input reset, then the replay at nativePath opened for playback
// (nullptr: a new recording started), then a new play scene handed over from
// `from` (none for a tool) and initialised, in that order. nullptr when the
// file is not a replay: nothing is handed over (run.input->OpenFailure() says why).
Scene* StartGame(RunState& run, Scene* from, const char* nativePath);
// A new recording whose replay has the given seed (the daily game's), then
// the play scene, as StartGame starts a new game.
Scene* StartSeededGame(RunState& run, Scene* from, int seed);
// The same with a replay's bytes (a tool's or a server's), never a file.
Scene* StartReplay(RunState& run, const uint8_t* bytes, size_t size);
