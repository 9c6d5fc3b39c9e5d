// SDL backend in the browser: a page gets no signals and has no X display to
// lose, so the desktop's handlers (SdlLifecycle.cpp) have nothing to do here.
// Closing the tab ends the game; its files are in the browser's storage by
// then, synced as they were written (tools/web/shell/storage.js).
#include "platform/sdl/SdlBackend.h"

namespace platform {

void InstallLifecycleHandlers(OsServices&) {}
void RemoveLifecycleHandlers(OsServices&) {}
void SetDisplayLostHookOnce(void (*)()) {}
void WatchWindowLifecycle(SDL_Window*, OsServices&) {}
void RouteSoundLibraryMessagesToLog() {}

}  // namespace platform
