#pragma once

#include <cstdint>

// What a game's input did, in order. Two files with the same seed and the
// same events are one game, whatever else their bytes say.
struct PlayEvent {
    enum Kind : int32_t { kTurn = 1, kStall = 2 };
    int32_t frame = 0;  // input records read when it happened
    Kind kind = kTurn;
    int32_t value = 0;  // kTurn: (column * 16 + row) * 4 + direction; kStall: the stall
};
