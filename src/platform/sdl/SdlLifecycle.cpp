// SDL backend: how the program ends when it is not asked through the window.
// A signal (SIGTERM, SIGINT, SIGHUP) is a close request that ProcessMessage
// reports, so the game ends through its own path and keeps its save. A lost
// display ends the program from Xlib's I/O error handler: after that no SDL
// or X call may run (SDL_DestroyWindow would wait for ever on the dead
// connection), so the game's hook writes the save and the process leaves
// with _exit, which also drops the single-instance lock.
#include <SDL.h>
#include <X11/Xlib.h>
#include <fcntl.h>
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

// SDL shows its question from a child process and waits for it without end,
// so the program leaves from here, and takes the child with it: its box would
// stay on the screen otherwise. Only system calls, as a signal handler must.
void EndQuestion() {
    char path[48] = "/proc/self/task/";
    char digits[16];
    int count = 0;
    for (long pid = getpid(); pid > 0 && count < 15; pid /= 10) digits[count++] = static_cast<char>('0' + pid % 10);
    size_t at = 16;
    while (count > 0) path[at++] = digits[--count];
    for (const char* tail = "/children"; *tail;) path[at++] = *tail++;
    path[at] = '\0';
    int fd = open(path, O_RDONLY);
    if (fd >= 0) {
        char list[256];
        ssize_t length = read(fd, list, sizeof list);
        close(fd);
        long child = 0;
        for (ssize_t i = 0; i <= length; i++) {  // the end counts as a separator
            if (i < length && list[i] >= '0' && list[i] <= '9') {
                child = child * 10 + (list[i] - '0');
            } else {
                if (child > 0) kill(static_cast<pid_t>(child), SIGKILL);
                child = 0;
            }
        }
    }
    _exit(0);
}

void OnQuitSignal(int) {
    quitSignal = 1;
    if (questionOpen) EndQuestion();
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
