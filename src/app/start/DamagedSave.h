// What the player is told at the start when the save was found damaged.
#pragma once

#include <string>

#include "core/SaveData.h"

class Platform;

// A line for standard error (the fault, where the file went, what the game
// starts with) and one line in UTF-8 for the title; both empty for a sound
// or missing save.
struct DamagedSaveNotice {
    std::string line;
    std::string title;
};
DamagedSaveNotice TellDamagedSave(const SaveReadOutcome& outcome, const Platform& platform);

// What the title says when the statistics file was damaged (fault, in
// English, from OpenKeptStatistics), in cp932; "" when it was not. The
// statistics start afresh; the save is not touched.
std::string DamagedStatisticsNotice(const std::string& fault, const Platform& platform);
