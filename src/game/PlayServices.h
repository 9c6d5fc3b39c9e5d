// The run of the replay tool, on a headless platform of its own (its draw
// log off): the game's scenes registered, the run state open with save data
// at its defaults (no save file is read), no settings file read.
#pragma once

class RunState;

void StartHeadlessServices(RunState& run);
void StopHeadlessServices(RunState& run);
