// The window backend for programs that open one. main owns it and ends it
// explicitly, so no SDL or X call runs during static destruction. While it
// lives, SIGTERM, SIGINT and SIGHUP are close requests, and a lost display
// ends the program (SetDisplayLostHook).
#pragma once

#include <memory>

namespace platform {
class PlatformImpl;
}

class SdlPlatform {
public:
    SdlPlatform();   // installs the SDL backend, its signal and display handlers, and selects it
    ~SdlPlatform();  // PlatformEnd if still running, the handlers removed, the headless backend again
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

private:
    std::unique_ptr<platform::PlatformImpl> backend;
};
