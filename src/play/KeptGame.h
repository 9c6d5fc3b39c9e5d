// What a finished game leaves behind, each job on its own: its result in the
// save, its replay kept or dropped, its upload queued for a score board.
// The play scene does them in this order at the game over, and writes the
// save last, so that once the save holds the game its files are there too.
#pragma once

#include <string>

class InputState;
class SaveData;
struct FinishedGameHook;
struct PlayRules;

struct SavedResult {
    int ranked = 0;  // 1 when the game entered the ranking
    int place = 0;   // its place there (1 to 6), 0 when it did not enter
};

// The game counted, its flags set and its line in the ranking (not yet written).
SavedResult RecordResult(SaveData& save, const PlayRules& rules);
// The recording written as a replay file; its game path, "" when none was written.
std::string WriteReplay(InputState& input, const PlayRules& rules);
// The replay file handed to whoever takes finished games (a board's uploads).
void QueueUpload(const FinishedGameHook& hook, const std::string& replayPath);
// A replay file the settings do not keep, or the recording when none was written.
void DropReplay(const std::string& replayPath);
