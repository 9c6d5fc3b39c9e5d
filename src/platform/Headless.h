// Control of the headless backend: a clock, mouse, keys, focus and dropped
// files that a tool or test drives. Used by zelm-replay, benchmarks and tests;
// never by game code. What the backend did is told to an observer
// (HeadlessObserver.h), which tests attach and tools do not.
//
// Pictures are not drawn, so a real file is read only for its size (a file
// that is no picture fails to load); a missing file loads as 0 x 0.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace platform {
class HeadlessObserver;
class PlatformImpl;
}  // namespace platform

// A headless platform that a tool, a test or a thread holds: a backend of its
// own (clock, input, handles, draw state) and the controls that drive it, on
// the system's services it is given (its own when none: the current folder,
// Japanese). Logging is off. One game per platform, on one thread at a time.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(SystemServices* services = nullptr);
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    // What the run stands on.
    Platform& GetPlatform();

    // Back in the first state: clock 0, mouse (0, 0), no buttons or keys,
    // window active, nothing dropped, logging on, images, sounds and fonts
    // forgotten, window settings back to their defaults; the observer, if
    // any, is told. Does not reseed any generator.
    void Reset();

    // Clock. GetTickMs returns the current value; WaitMilliseconds(ms)
    // advances it by ms when ms > 0. autoStep is added after every GetTickMs
    // read, so busy-waits end (0 by default).
    void SetTime(int ms);
    void AdvanceTime(int ms);
    void SetAutoStep(int msPerRead);

    // A move to another place takes the pointer back from steering, as a real
    // mouse's motion does; so does a button going down.
    void SetMouse(int x, int y);
    // Buttons and keys as held now. One that goes down counts as a press for
    // the latch of Platform.h: down and up again before the next read, it
    // still reads as down through the sample after the next PresentFrame.
    void SetButtons(int bits);  // bit 1 left, bit 2 right
    // A key that steers (TakeNavActions) queues its action as it goes down;
    // down again while held is the keyboard's auto-repeat.
    void SetKey(int scanCode, bool down);
    // Game pads, as the window backend reads SDL's game controllers, through
    // the same mapping: a button held or let go, the left stick (-32768..32767
    // each way, y downwards); repeats follow this backend's clock. A pad is
    // any number.
    void SetPadButton(int pad, PadButton button, bool down);
    void SetPadStick(int pad, int x, int y);
    void RemovePad(int pad);  // unplugged
    void SetWindowActive(bool active);
    void SetQuitRequested(bool quit);  // ProcessMessage returns nonzero
    void DropFile(const std::string& path);

    // What AskYesNo answers (0 No, 1 Yes; 0 after Reset).
    void SetYesNoAnswer(int answer);
    // What SetYesNoDefault set (1 after Reset).
    int YesNoDefault();

    // Whether draw calls are told to the observer (off for a platform made
    // here; tools and benchmarks leave it off).
    void SetLoggingEnabled(bool on);
    // Attaches an observer (nullptr takes it off). It stays attached across
    // Reset, and is told at once what the window's settings are.
    void SetObserver(platform::HeadlessObserver* observer);

    // The headless platform a run stands on, or nullptr when it is another
    // (a virtual pacer moves the clock only of a headless one).
    static HeadlessPlatform* Of(Platform& platform);

private:
    std::unique_ptr<SystemServices> ownServices;      // when none was given
    std::unique_ptr<platform::PlatformImpl> backend;  // a HeadlessBackend (Headless.cpp)
};
