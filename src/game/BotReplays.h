// Replays of bot games held in memory, for the tests and benchmarks that
// feed replays to something (verification, the score board): each game
// played as PlayBotGame plays it, in a temporary working folder that is
// removed afterwards, on a headless backend of the calling thread's own.
// The working folder is the process's: nothing else may rely on it meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/ReplayRunner.h"

struct BotReplay {
    std::vector<uint8_t> bytes;  // the .rpy file as the game wrote it
    BotGame game;
};

class SaveData;

// count games with bot seeds firstSeed, firstSeed + step, ...; a game whose
// replay was not written is left out. startingSave, when given, sets up each
// game's save data (games played, endings seen) before the game starts.
// replaySeed >= 0: every game's replay has that seed (the daily game's).
std::vector<BotReplay> RecordBotReplays(int count, int firstSeed, int step, const char* botName, int turns,
                                        const std::function<void(SaveData&)>& startingSave = {}, int replaySeed = -1);
