// The operating system's services on Windows, each as a small call of plain
// values (UTF-8 std::string, ints), for the platform's system interface to
// wrap. Only this folder includes <windows.h>; callers never see it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace win {

// --- text -------------------------------------------------------------------
// Code page 932 <-> UTF-8 with the rules of the game's iconv conversion: a
// byte that starts no character of the source, or a character the target
// cannot hold, becomes one '?' and the conversion goes on at the next byte.
std::string Cp932ToUtf8(const std::string& cp932);
std::string Utf8ToCp932(const std::string& utf8);
// UTF-8 <-> UTF-16, for the wide calls. Invalid UTF-8 becomes U+FFFD.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);

// --- files ------------------------------------------------------------------
// fopen for a UTF-8 path (the C library's fopen takes the system code page).
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);
// The file's data on the disk (the stream flushed first), also for a stream
// opened only to read, as fsync does on Linux: FlushFileBuffers alone refuses
// a handle that cannot write.
bool SyncFile(std::FILE* file);
// The folder of the running .exe, from GetModuleFileNameW, with no trailing
// backslash ("C:\Games\Zelm"); empty if it cannot be read.
std::string ProgramFolder();
// %APPDATA%\<app> (the save, settings and replays) and %LOCALAPPDATA%\<app>
// (the log), from the shell's known folders; empty if the system has none.
std::string RoamingFolder(const std::string& app);
std::string LocalFolder(const std::string& app);
// A new empty folder in the user's temporary folder, named prefix and a
// unique ending, as mkdtemp makes one; its UTF-8 path, or empty.
std::string MakeTempFolder(const std::string& prefix);
// The game's font: <gameFolder>\font\<file> when it is there, else a
// Japanese face of the system's (Yu Gothic, MS Gothic), else empty.
std::string FindFontFile(const std::string& gameFolder, const std::string& file);
// The command line as UTF-8 words, from GetCommandLineW: argv arrives in the
// system code page, which cannot hold every player's file names.
std::vector<std::string> CommandLine();

// --- time -------------------------------------------------------------------
// CPU seconds (user and kernel) of the calling thread and of the process, as
// getrusage and the thread CPU clock give them on Linux (the verification's
// CPU limit); the system counts them at its clock tick.
double ThreadCpuSeconds();
double ProcessCpuSeconds();

// --- language -----------------------------------------------------------------
// The user's preferred UI languages, first choice first, as Windows names
// them ("ja-JP", "en-US").
std::vector<std::string> PreferredLanguages();

// --- single copy ----------------------------------------------------------------
// 1 when this is the only running copy of `name` in the user's session (or
// the guard could not be set up), 0 when another copy holds it. The holder
// listens on a named pipe; a second copy tells it to come to the front and,
// given openFile (a UTF-8 absolute path), hands the file over.
int AcquireSingleInstance(const std::string& name, const std::string& openFile);
// What second copies asked since the last call: 1 when any asked to come to
// the front, each handed-over path appended to files.
int TakeRaiseRequest(std::vector<std::string>* files);
// Brings a top-level window (an HWND) to the front, restoring it when it is
// minimized. Windows lets a process do that only when a second copy allowed
// it (AcquireSingleInstance does) or it has the focus already.
void BringWindowToFront(void* hwnd);

// --- ending ---------------------------------------------------------------------
// Ctrl+C, Ctrl+Break, closing the console, logging off and shutting down
// become a quit request the game polls, as a signal does on Linux. For the
// last three Windows ends the process when the handler returns: the handler
// waits (at most about four seconds) until the game calls QuitDone after
// keeping what it keeps.
void InstallQuitHandler();
void RemoveQuitHandler();
bool QuitRequested();
void QuitDone();
// While a question waits for its answer, a quit request (from the console or
// the window) ends the program at once with status 0: nothing is kept yet.
void SetQuestionOpen(bool open);
// A window program has no console: logging off and shutting down reach its
// window (an HWND) instead. The first makes QuitRequested true; when the
// session really ends, keep runs at once (Windows may end the process right
// after), like the display-lost hook on Linux: files only. Several windows
// may be watched; keep is the last one given.
void WatchSessionEnd(void* hwnd, void (*keep)());

}  // namespace win
