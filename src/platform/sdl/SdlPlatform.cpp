#include "platform/sdl/SdlPlatform.h"

#include "platform/sdl/SdlBackend.h"

SdlPlatform::SdlPlatform() : backend(std::make_unique<platform::SdlBackend>()) {
    platform::InstallLifecycleHandlers();
    platform::InstallSdlBackend(backend.get());
    SelectBackend(Backend::Sdl);
}

SdlPlatform::~SdlPlatform() {
    backend->PlatformEnd();
    platform::RemoveLifecycleHandlers();
    platform::InstallSdlBackend(nullptr);
    SelectBackend(Backend::Headless);
}
