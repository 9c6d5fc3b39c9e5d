// SDL backend on Windows: Ctrl+C, closing the console, logging off and
// shutting down are close requests that the system's services catch (their
// console handler), so the game ends through its own path and keeps its save.
// There is no X display to lose and no ALSA to quieten.
#include <SDL.h>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

bool installed = false;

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

// A window program's logoff reaches its window, not a console handler; the
// hook is not called on Windows yet.
void SetDisplayLostHookOnce(void (*)()) {}
void RouteSoundLibraryMessagesToLog() {}

}  // namespace platform
