// Who else takes a finished game's replay, besides the Replay folder: the
// app's uploads to a score board, when the player has set one. A memory of
// the run state; unset (the tools, verification, tests), nothing changes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct FinishedGameHook {
    // The replay file of a game just finished live (never of one played back).
    std::function<void(const std::vector<uint8_t>& replay)> take;
};
