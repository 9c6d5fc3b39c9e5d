// What the game asks of the operating system, behind one interface: the
// single-instance guard and its hand-over, code page 932, the player's
// folders and the environment, the font lookup, the quit signals, temporary
// folders and the process's CPU time, and the disk syncs of an atomic write.
// One implementation per system, each in a file of its own (posix/, win/); a
// program gets its system's from MakeOsServices.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The game's texts in Japanese, and in the languages written in Latin letters.
constexpr char kGameFontPattern[] = "sans:lang=ja";
constexpr char kLatinFontPattern[] = "VL PGothic";

class OsServices {
public:
    virtual ~OsServices() = default;

    // --- the single-instance guard -------------------------------------------
    // 1 when this is the only running copy (or the guard could not be set up),
    // 0 when another copy holds it. The copy that holds the guard brings its
    // window to the front when a second copy asks (where the desktop allows).
    // A second copy given openFile (an absolute native path) hands it over:
    // the holder takes it as if dropped onto its window.
    virtual int AcquireSingleInstance(const char* name, const char* openFile) = 0;
    // 1 when a second copy asked to come to the front since the last call;
    // the files it handed over go to files.
    virtual int TakeRaiseRequest(std::vector<std::string>* files) = 0;

    // --- text ------------------------------------------------------------------
    // Bytes that cannot be converted become '?' and conversion goes on.
    virtual std::string Cp932ToUtf8(const std::string& cp932) const = 0;
    virtual std::string Utf8ToCp932(const std::string& utf8) const = 0;

    // --- the player's folders and the environment -------------------------------
    virtual const char* GetEnv(const char* name) const = 0;
    // Set unless set already (overwrite false).
    virtual void SetEnv(const char* name, const char* value, bool overwrite) = 0;
    // The folder of the running program; the current folder when unknown.
    virtual std::filesystem::path ProgramDir() const = 0;
    // Where an installed game keeps the player's settings, files (savedata.dat,
    // Replay/) and log, each a folder "zelm" of the system's places for them.
    struct PlayerFolders {
        std::filesystem::path config, user, state;
    };
    virtual PlayerFolders InstalledPlayerFolders() const = 0;
    // Whether an installed game's data sits in the program's own folder (as
    // installers put it on Windows) rather than in a share folder beside it.
    virtual bool InstalledDataBesideProgram() const = 0;
    // True when a file can be made, written, synced and removed in dir.
    virtual bool CanWriteIn(const std::filesystem::path& dir) const = 0;
    // A new empty folder "<prefix>XXXXXX"; empty when none could be made.
    virtual std::string MakeTempFolder(const std::string& prefix) const = 0;
    // CPU seconds the process has used (user and system).
    virtual double ProcessCpuSeconds() const = 0;
    // CPU seconds the calling thread has used, finely enough for a limit of a
    // second or so.
    virtual double ThreadCpuSeconds() const = 0;
    // The languages the player set for the system's own texts, first choice
    // first, as the system names them ("ja-JP", "en-US"); empty where the
    // locale's variables are all there is (POSIX).
    virtual std::vector<std::string> PreferredLanguages() const = 0;
    // The wall-clock time as the player's clock shows it.
    virtual std::tm LocalTime(std::time_t when) const = 0;

    // --- the disk ----------------------------------------------------------------
    // The file's data is on the disk (flushed first).
    virtual bool SyncFile(std::FILE* file) const = 0;
    // A rename in the folder holding nativePath survives a power loss.
    virtual void SyncFolderOf(const std::string& nativePath) const = 0;

    // --- fonts ------------------------------------------------------------------
    // The font file for a pattern (kGameFontPattern, kLatinFontPattern, or a
    // face name with ":lang=ja"); empty when none.
    virtual std::string FindFontFile(const char* pattern) const = 0;

    // --- ending from outside ------------------------------------------------------
    // While installed, SIGTERM, SIGINT and SIGHUP (or the system's like) are
    // close requests that QuitRequested reports; a second one ends the program.
    virtual void InstallQuitHandlers() = 0;
    virtual void RemoveQuitHandlers() = 0;
    virtual bool QuitRequested() const = 0;
    // While a question waits for its answer nothing of the game is kept yet:
    // a quit request ends the program at once with status 0.
    virtual void SetQuestionOpen(bool open) = 0;
    // Where logging off and shutting down reach a window program through its
    // window (Windows): for this native window (an HWND), the first ask is a
    // quit request; when the session really ends, keep runs before the system
    // may end the program (files only, like the display-lost hook). Nothing
    // where the signals bring them (POSIX).
    virtual void WatchSessionEnd(void* nativeWindow, void (*keep)()) = 0;
};

// This system's services.
std::unique_ptr<OsServices> MakeOsServices();
// The services of a program with a window: these, with the font lookup of
// the desktop (fontconfig, posix/FontConfig.cpp), of the browser (the data
// package's faces, posix/browser/BrowserFonts.cpp) or of the game folder
// (win/). In the window's library, so the programs without one do not load
// the font lookup's libraries.
std::unique_ptr<OsServices> MakeWindowServices();
