// SDL backend: how the program ends when it is not asked through the window.
// A signal (SIGTERM, SIGINT, SIGHUP) is a close request that ProcessMessage
// reports (the system's services catch it), so the game ends through its own
// path and keeps its save. A lost
// display ends the program from Xlib's I/O error handler: after that no SDL
// or X call may run (SDL_DestroyWindow would wait for ever on the dead
// connection), so the game's hook writes the save and the process leaves
// with _exit, which also drops the single-instance lock.
#include <SDL.h>
#include <X11/Xlib.h>
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

// Xlib's I/O error handler takes no context, and may run on any thread: the
// hook it runs is the process's.
std::atomic<void (*)()> displayLostHook{nullptr};
XIOErrorHandler previousIoHandler = nullptr;
bool installed = false;

void WriteError(const char* line) {
    size_t length = 0;
    while (line[length]) length++;
    ssize_t written = write(STDERR_FILENO, line, length);
    (void)written;
}

int OnDisplayLost(Display*) {
    if (void (*hook)() = displayLostHook.exchange(nullptr)) hook();
    WriteError("zelm: the display was lost; the game has ended\n");
    _exit(1);
}

// ALSA writes each failed step of opening a device to the terminal (nine
// lines without a sound card); they go to the log instead.
void AlsaToLog(const char* file, int line, const char* function, int err, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    SDL_Log("ALSA %s:%d (%s): %s%s%s", file, line, function, text, err ? ": " : "", err ? snd_strerror(err) : "");
}

}  // namespace

void RouteSoundLibraryMessagesToLog() { snd_lib_error_set_handler(AlsaToLog); }

void SetDisplayLostHookOnce(void (*hook)()) { displayLostHook = hook; }
// SIGTERM and SIGHUP bring the session's end here.
void WatchWindowLifecycle(SDL_Window*, OsServices&) {}

void InstallLifecycleHandlers(OsServices& os) {
    if (installed) return;
    installed = true;
    // Ours for all three signals, so SDL must not put its own on two of them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    os.InstallQuitHandlers();
    // One handler for every connection, also the question's own.
    previousIoHandler = XSetIOErrorHandler(OnDisplayLost);
}

void RemoveLifecycleHandlers(OsServices& os) {
    if (!installed) return;
    installed = false;
    XSetIOErrorHandler(previousIoHandler);
    os.RemoveQuitHandlers();
}

}  // namespace platform
