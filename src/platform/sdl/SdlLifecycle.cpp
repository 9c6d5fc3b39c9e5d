// SDL backend: how the program ends when it is not asked through the window.
// A signal (SIGTERM, SIGINT, SIGHUP) is a close request that ProcessMessage
// reports, so the game ends through its own path and keeps its save. A lost
// display ends the program from Xlib's I/O error handler: after that no SDL
// or X call may run (SDL_DestroyWindow would wait for ever on the dead
// connection), so the game's hook writes the save and the process leaves
// with _exit, which also drops the single-instance lock.
#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <csignal>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t quitSignal = 0;
volatile std::sig_atomic_t questionOpen = 0;
struct sigaction previousActions[3];
XIOErrorHandler previousIoHandler = nullptr;
bool installed = false;

void WriteError(const char* line) {
    size_t length = 0;
    while (line[length]) length++;
    ssize_t written = write(STDERR_FILENO, line, length);
    (void)written;
}

// The question waits for its answer before anything of the game is kept:
// the program leaves at once. _exit also drops the single-instance lock.
void OnQuitSignal(int) {
    quitSignal = 1;
    if (questionOpen) _exit(0);
}

int OnDisplayLost(Display*) {
    RunDisplayLostHook();
    WriteError("zelm: the display was lost; the game has ended\n");
    _exit(1);
}

}  // namespace

void InstallLifecycleHandlers() {
    if (installed) return;
    installed = true;
    quitSignal = 0;
    // Ours for all three signals, so SDL must not put its own on two of them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // A second signal finds the default action again and ends the program at
    // once, should the orderly end ever hang.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 3; i++) sigaction(kQuitSignals[i], &action, &previousActions[i]);
    // One handler for every connection, also the question's own.
    previousIoHandler = XSetIOErrorHandler(OnDisplayLost);
}

void RemoveLifecycleHandlers() {
    if (!installed) return;
    installed = false;
    XSetIOErrorHandler(previousIoHandler);
    for (int i = 0; i < 3; i++) sigaction(kQuitSignals[i], &previousActions[i], nullptr);
}

bool QuitSignalled() { return quitSignal != 0; }

void SetQuestionOpen(bool open) { questionOpen = open ? 1 : 0; }

}  // namespace platform
