// Replays of bot games held in memory, for the tests and benchmarks that
// feed replays to something (verification, the score board): each game
// played as PlayBotGame plays it, in a temporary working folder that is
// removed afterwards, on a headless backend of the calling thread's own.
// The working folder is the process's: nothing else may rely on it meanwhile.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ReplayRunner.h"

struct BotReplay {
    std::vector<uint8_t> bytes;  // the .rpy file as the game wrote it
    BotGame game;
};

// count games with bot seeds firstSeed, firstSeed + step, ...; a game whose
// replay was not written is left out.
std::vector<BotReplay> RecordBotReplays(int count, int firstSeed, int step, const char* botName, int turns);
