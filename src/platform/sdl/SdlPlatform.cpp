#include "platform/sdl/SdlPlatform.h"

#include "platform/sdl/SdlBackend.h"

SdlPlatform::SdlPlatform() : backend(std::make_unique<platform::SdlBackend>()), handlers(true) {
    platform::InstallLifecycleHandlers();
    platform::InstallSdlBackend(backend.get());
    SelectBackend(Backend::Sdl);
}

SdlPlatform::SdlPlatform(OffscreenSoundSink sink) : backend(std::make_unique<platform::SdlBackend>()) {
    backend->SetOffscreen(std::move(sink));
    platform::InstallSdlBackend(backend.get());
    SelectBackend(Backend::Sdl);
}

SdlPlatform::~SdlPlatform() {
    backend->PlatformEnd();
    if (handlers) platform::RemoveLifecycleHandlers();
    platform::InstallSdlBackend(nullptr);
    SelectBackend(Backend::Headless);
}

Platform& SdlPlatform::GetPlatform() { return backend->facade; }

bool SdlPlatform::RunSound(int frames) { return backend->RunSound(frames); }

void SdlPlatform::MusicArrived() { backend->MusicArrived(); }

void SdlPlatform::DeferSound() { backend->DeferSound(); }

void SdlPlatform::OpenSound() { backend->OpenDeferredSound(); }
