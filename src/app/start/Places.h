// Where the game finds its data and keeps the player's files.
//
// Portable mode (a "zelm.portable" file beside the program, as the build
// folder has): the program's folder is the working folder and holds
// everything, as the game has always kept it. Installed mode: the data under
// share/zelm, the player's files in the XDG folders. Only the app and the
// platform's path mapping know which mode runs; the game names its files as
// it always did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class Files;
class OsServices;
class Platform;

enum class RunMode { Portable, Installed };

struct Places {
    RunMode mode = RunMode::Portable;
    std::filesystem::path programDir;
    std::filesystem::path dataDir;      // empty when no data was found
    std::vector<std::string> searched;  // every folder looked at, with what it lacked
    std::filesystem::path configDir;    // zelm.ini
    std::filesystem::path userDir;      // savedata.dat and Replay/: the place the lock belongs to
    std::filesystem::path stateDir;     // zelm.log
};

// Decides the mode and looks for the data: dataDirOption (--data-dir), then
// $ZELM_DATA_DIR, then the program's folder (portable) or
// <program folder>/../share/zelm and the compiled-in folder (installed).
// The environment and the installed player's folders are the system's (os).
Places FindPlaces(const std::filesystem::path& programDir, const std::string& dataDirOption, const OsServices& os);

// A folder that holds grp, sound, bgm and dat; otherwise what it lacks.
bool IsDataDir(const std::filesystem::path& dir, std::string* lacking);

// Points the platform's game paths at the places. In portable mode the
// working folder becomes the program's folder (false when it cannot).
bool ApplyPlaces(const Places& places, Files& files);

// Which of the player's folders can take files (a read-only or full disk,
// a file where a folder should be: false).
struct Writable {
    bool save = true;      // userDir and its Replay folder
    bool settings = true;  // configDir
    bool log = true;       // stateDir
};

// Makes the player's folder with its Replay folder, the settings folder and
// the log's folder where missing, and tells which of them can be written.
Writable PrepareUserDir(const Places& places, const OsServices& os);

// What the player is told, once, when folders cannot take files: a line per
// folder for standard error ("DIR cannot be written: progress and settings
// will not be saved") and one line in UTF-8 for the title. Both empty when
// nothing is lost. The log counts only when one is written (withLog).
struct UnwritableNotice {
    std::vector<std::string> lines;
    std::string title;
};
UnwritableNotice TellUnwritable(const Places& places, const Writable& writable, bool withLog, const Platform& platform);

// On the first installed start without a save: a save and replays found in
// fromDir are copied (never moved) into the player's folder. Returns a line
// for the log, or an empty text when nothing was copied.
std::string CopyOldFiles(const Places& places, const std::filesystem::path& fromDir);

// The single-instance name for the player's folder: one running copy per
// place, not per user.
std::string LockName(const Places& places);
