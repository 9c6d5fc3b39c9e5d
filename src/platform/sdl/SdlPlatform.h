// The window backend for programs that open one. main owns it and ends it
// explicitly, so no SDL or X call runs during static destruction. While it
// lives, SIGTERM, SIGINT and SIGHUP are close requests, and a lost display
// ends the program (SetDisplayLostHook).
#pragma once

#include <functional>
#include <memory>

class Platform;
struct SystemServices;

namespace platform {
class SdlBackend;
}

// The mixed sound of an offscreen backend: interleaved stereo float samples.
using OffscreenSoundSink = std::function<void(const float* samples, int frames)>;
constexpr int kOffscreenSamplesPerSecond = 48000;

class SdlPlatform {
public:
    SdlPlatform();  // the SDL backend with its signal and display handlers
    // Offscreen, for video: no window and no display, no signal or display
    // handlers (a signal ends the program). PlatformInit starts SDL's software
    // renderer on a 640 x 480 surface in memory (ReadScreenPixels reads the
    // picture) and the mixer, which mixes only as far as RunSound lets it:
    // what a frame plays begins on the frame's first sample.
    explicit SdlPlatform(OffscreenSoundSink sink);
    ~SdlPlatform();  // PlatformEnd if still running, the handlers removed
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // What the run stands on: this backend's platform.
    Platform& GetPlatform();

    // Offscreen: mixes `frames` more sample frames (at 48000 Hz) with what the
    // game has started so far, into the sink; returns when they are there.
    // false when the mixer stopped.
    bool RunSound(int frames);

    // Files came in that were missing (the browser's music package, loaded
    // after the title shows): the tune last asked for starts now if its file
    // was not there then and nothing has stopped or changed it since.
    void MusicArrived();

    // Before PlatformInit: the mixer opens only when OpenSound is called.
    // Sounds loaded and the tune asked for meanwhile are read and started
    // then. Opening it costs a page its audio context, which takes Chromium
    // up to half a second: a page opens it after its first frame.
    void DeferSound();
    void OpenSound();

private:
    // The window's own: the system's services with the font lookup. They
    // outlive the backend.
    std::unique_ptr<SystemServices> services;
    std::unique_ptr<platform::SdlBackend> backend;
    bool handlers = false;
};
