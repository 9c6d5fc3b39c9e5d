// The settings file ".\zelm.ini": how a number is read from it, and the
// player's window and sound options, which are also written back to it.
//
//   [DISPLAY] fullscreen=1      the last answer to the start question (or F11)
//             width= height=    the window's size (0: the largest whole-number scale)
//             scaling=smooth    fullscreen at the largest 4:3 size; "integer" keeps it sharp
//   [VOLUME]  music=100 effects=100 (percent)  mute=0 (M)
//   [KEYS]    turn_clockwise=X,K,pad:B   one line per action the player bound otherwise
//             (Bindings.h names the actions, keys and buttons); a missing line: the defaults
//   [OPTION]  how_to_play=1     the first start's "how to play" page was shown
//             pause_on_focus_loss=1  0: leaving the window does not pause a game
//             gentle_effects=0  1: no full-screen cut to black, fewer particles, no rain of
//                               blocks at the game over (a fade instead); pictures only
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

constexpr const char* kSettingsFile = ".\\zelm.ini";

// A number within [lo, hi]: def when the key is missing or its value is no
// number (a comment after a blank may follow it); out-of-range values are
// held to the range.
int ReadSettingInRange(const Files& files, const char* section, const char* key, int def, int lo, int hi);

struct PlayerSettings {
    int fullscreen = 1;
    int gentleEffects = 0;
    int pauseOnFocusLoss = 1;
    PlayerOptions options;
    bool operator==(const PlayerSettings&) const = default;
};

// A memory of the run state, set by the game's window and the browser page,
// which keep the player's settings: the settings page's way to them. A tool
// leaves it empty, and its title shows no settings.
struct SettingsKeeper {
    // The settings as they are now (the window, the volumes, the effects).
    std::function<PlayerSettings()> current;
    // Remembers settings the page has applied, and writes them to the file.
    std::function<void(const PlayerSettings&)> keep;
    bool windowChoice = true;  // false where the browser owns fullscreen
    bool Kept() const { return current && keep; }
};

// Read from the file.
PlayerSettings ReadPlayerSettings(const Files& files);
// Writes the keys whose values differ from inFile, the file's values as read
// or last written (one atomic write); inFile then holds what was written.
// False when that write failed.
bool WritePlayerSettings(const Files& files, PlayerSettings& inFile, const PlayerSettings& now);
// [KEYS]: the player's bindings. A line with a name it does not know, or
// one the rules refuse, leaves that action at its defaults; each such line
// adds a sentence to problems.
Bindings ReadKeyBindings(const Files& files, std::vector<std::string>* problems);
// The lines of the actions bound otherwise than inFile (what the file holds,
// as read or last written), in one atomic write; inFile then holds now. A
// line goes to the file only once its action differs from the defaults.
bool WriteKeyBindings(const Files& files, Bindings& inFile, const Bindings& now);
// The file holds an answer to the start question (fullscreen=).
bool HasRememberedAnswer(const Files& files);
// [OPTION] how_to_play=1: the "how to play" page has been shown (at the very
// first start), so it is not shown by itself again.
bool HowToPlayShown(const Files& files);
// Writes how_to_play=1; false when the file cannot be written.
bool RememberHowToPlayShown(const Files& files);
