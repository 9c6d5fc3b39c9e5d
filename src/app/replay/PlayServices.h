// The process-wide instances for running the play scene without a window:
// the headless backend with its draw log off, save data at its defaults
// (no save file is read or written), no settings file read.
#pragma once

struct BotInput;

void StartHeadlessServices();
void StopHeadlessServices();

// The bot's input for the next frame, handed to the headless mouse; the clock
// moves on by one 25 ms frame.
void FeedHeadlessInput(const BotInput& input);
