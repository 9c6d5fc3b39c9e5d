// The window backend for programs that open one. main owns it and ends it
// explicitly, so no SDL or X call runs during static destruction.
#pragma once

#include <memory>

namespace platform {
class PlatformImpl;
}

class SdlPlatform {
public:
    SdlPlatform();   // installs the SDL backend and selects it
    ~SdlPlatform();  // PlatformEnd if still running, then the headless backend again
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

private:
    std::unique_ptr<platform::PlatformImpl> backend;
};
