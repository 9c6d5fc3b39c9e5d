// The one way a game starts, for the title (a click on start, a dropped
// replay) and for the tools that play or check replays, so a replay starts
// the same game everywhere.
#pragma once

class Scene;

// The input reset, then the replay at nativePath opened for playback
// (nullptr: a new recording started), then a new play scene handed over from
// `from` (none for a tool) and initialised, in that order. nullptr when the
// file is not a replay: nothing is handed over (theInput->OpenFailure() says why).
Scene* StartGame(Scene* from, const char* nativePath);
