// Who else takes a finished game's replay, besides the Replay folder: the
// app's uploads to a score board, when the player has set one. A memory of
// the run state; unset (the tools, verification, tests), nothing changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FinishedGameHook {
    // The replay file of a game just finished live (never of one played back).
    std::function<void(const std::vector<uint8_t>& replay)> take;
};

// What the board said of the last game handed over, for its game-over show
// and its ending: the app writes it on the main thread as answers come in.
struct BoardAnswer {
    enum State { None, Sending, Answered };
    State state = None;
    std::string line;  // cp932, once answered
    int ahead = 0;     // answers still due for files queued before this game's
};
