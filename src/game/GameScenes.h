// The composition of the game: which class makes each scene, registered with
// a run state. Every program that runs scenes (the game, the replay tool,
// tests, benchmarks, the soak) calls this once for each run state it makes.
#pragma once

class RunState;

void RegisterGameScenes(RunState& run);
