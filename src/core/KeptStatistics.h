// The player's statistics as the game keeps them while it runs: opened by the
// game's own window at the start, added to at the end of every game the
// player finished there, and read by the title's daily mark. A tool, the
// replay viewer, verification and the bot never open them, so nothing of
// theirs is counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PlayerStatistics.h"

class Files;
class RunState;

// A memory of the run state.
struct StatisticsMemory {
    bool kept = false;  // opened: finished games are added and written
    PlayerStatistics statistics;
    // The UTC day of the daily game now played; -1 for any other game. The
    // title sets it as it starts a game.
    int32_t dailyDay = -1;
};

// Reads "statistics.dat" (made from the kept replays when there is none,
// written at once then) and keeps the statistics from now on. The file's
// fault in English when it was damaged (the statistics start afresh), else "".
std::string OpenKeptStatistics(RunState& run);

// The bytes of every replay in the Replay folder, in no order of its own.
std::vector<std::vector<uint8_t>> ReadKeptReplays(const Files& files);

// A game the player finished: added, on today's local date or as the daily
// game of its day, and the file written again. Does nothing unless the
// statistics are kept. 1 when added and written.
int KeepFinishedGame(RunState& run, int score, int maxChain, int level, int64_t frames);
