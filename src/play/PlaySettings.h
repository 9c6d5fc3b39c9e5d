// The settings file ".\zelm.ini": the gauge colours (read once per run) and
// the rule that decides which replays are kept (read at the end of every game).
#pragma once

#include "core/Settings.h"  // kSettingsFile, ReadSettingInRange

// MakeColor of the gauge's three values, read on first use and kept.
unsigned int MainGaugeColor();
unsigned int SubGaugeColor();

// Takes the default colours without reading the file (the replay tool reads
// no settings). Counts as the one read of this run.
void UseDefaultGaugeColors();
// Forgets the colours read, as at program start (tests).
void ForgetGaugeColors();

// Whether a finished game's replay is kept: "REPLAY_SAVE" read afresh.
int ShouldSaveReplay(int ranked, int score);

// Whether leaving the window pauses a game: [OPTION] pause_on_focus_loss,
// read afresh (on by default; 0 turns it off).
int PauseOnFocusLoss();
