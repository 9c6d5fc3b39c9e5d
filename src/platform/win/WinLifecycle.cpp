// SDL backend on Windows: Ctrl+C, closing the console, logging off and
// shutting down are close requests that the system's services catch (their
// console handler, and the session's end through each window SDL opens), so
// the game ends through its own path and keeps its save. There is no X
// display to lose and no ALSA to quieten.
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

bool installed = false;
// The game's hook, run when the session really ends (Windows may end the
// program right after): the same as a lost display's on Linux.
std::atomic<void (*)()> sessionEndHook{nullptr};

void KeepAtSessionEnd() {
    if (void (*hook)() = sessionEndHook.load()) hook();
}

}  // namespace

void InstallLifecycleHandlers(OsServices& os) {
    if (installed) return;
    installed = true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    os.InstallQuitHandlers();
}

void RemoveLifecycleHandlers(OsServices& os) {
    if (!installed) return;
    installed = false;
    os.RemoveQuitHandlers();
}

void SetDisplayLostHookOnce(void (*hook)()) { sessionEndHook = hook; }

void WatchWindowLifecycle(SDL_Window* window, OsServices& os) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WINDOWS)
        os.WatchSessionEnd(info.info.win.window, KeepAtSessionEnd);
}

void RouteSoundLibraryMessagesToLog() {}

}  // namespace platform
