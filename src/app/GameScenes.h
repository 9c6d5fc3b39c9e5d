// The composition of the game: which class makes each scene, and the
// memories that outlive a scene, registered with core's factory and run
// state. Every program that runs scenes (the game, the replay tool, tests,
// benchmarks, the soak) calls this once before its first scene.
#pragma once

void RegisterGameScenes();
