// The settings file ".\zelm.ini": the gauge colours (read once per run) and
// the rule that decides which replays are kept (read at the end of every game).
#pragma once

#include "core/Settings.h"  // kSettingsFile, ReadSettingInRange

class RunState;

// The gauges' colours (MakeColor), read from the file once a run and kept
// as a memory of the run.
struct GaugeColors {
    int read = 0;
    unsigned int main = 0;
    unsigned int sub = 0;
};
const GaugeColors& ReadGaugeColors(RunState& run);
// Takes the default colours without reading the file (the replay tool reads
// no settings). Counts as the one read of this run.
void UseDefaultGaugeColors(RunState& run);

// Whether a finished game's replay is kept: "REPLAY_SAVE" read afresh.
int ShouldSaveReplay(const Files& files, int ranked, int score);

// Whether leaving the window pauses a game: [OPTION] pause_on_focus_loss,
// read afresh (on by default; 0 turns it off).
int PauseOnFocusLoss(const Files& files);
