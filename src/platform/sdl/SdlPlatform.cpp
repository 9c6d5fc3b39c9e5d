/*
 * Owns the SDL backend and the services it uses, sets them up either for a window or for offscreen
 * sound, and passes the calls on to the backend.
 */
#include "platform/sdl/SdlPlatform.h"

#include "platform/OsServices.h"
#include "platform/sdl/SdlBackend.h"

SdlPlatform::SdlPlatform()
    : services(std::make_unique<SystemServices>(MakeWindowServices())),
      backend(std::make_unique<platform::SdlBackend>()),
      handlers(true) {
    backend->facade.UseServices(*services);
    platform::InstallLifecycleHandlers(backend->facade.System());
}

// `handlers` keeps its default of false here, so the destructor removes none.
SdlPlatform::SdlPlatform(OffscreenSoundSink sink)
    : services(std::make_unique<SystemServices>(MakeWindowServices())),
      backend(std::make_unique<platform::SdlBackend>()) {
    backend->facade.UseServices(*services);
    backend->SetOffscreen(std::move(sink));
}

SdlPlatform::~SdlPlatform() {
    // Returns at once if the backend has already ended; otherwise the handlers stay installed
    // until SDL has shut down.
    backend->PlatformEnd();
    if (handlers) platform::RemoveLifecycleHandlers(backend->facade.System());
}

Platform& SdlPlatform::GetPlatform() { return backend->facade; }

bool SdlPlatform::RunSound(int frames) { return backend->RunSound(frames); }

void SdlPlatform::MusicArrived() { backend->MusicArrived(); }

void SdlPlatform::DeferSound() { backend->DeferSound(); }

void SdlPlatform::OpenSound() { backend->OpenDeferredSound(); }
