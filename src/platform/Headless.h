// Control of the headless backend: a clock, mouse, keys, focus and dropped
// files that a tool or test drives. Used by zelm-replay, benchmarks and tests;
// never by game code. What the backend did is told to an observer
// (HeadlessObserver.h), which tests attach and tools do not.
//
// Pictures are not drawn, so a real file is read only for its size (a file
// that is no picture fails to load); a missing file loads as 0 x 0.
#pragma once

#include <string>

#include "platform/Platform.h"

namespace headless {

// Puts the headless backend back in its first state: clock 0, mouse (0, 0),
// no buttons or keys, window active, nothing dropped, logging on, images,
// sounds and fonts forgotten, window settings back to their defaults; the
// observer, if any, is told. Does not reseed the random generator.
void Reset();

// Clock. GetTickMs returns the current value; WaitMilliseconds(ms) advances
// it by ms when ms > 0. autoStep is added after every GetTickMs read, so
// busy-waits end (0 by default).
void SetTime(int ms);
void AdvanceTime(int ms);
void SetAutoStep(int msPerRead);

// A move to another place takes the pointer back from steering, as a real
// mouse's motion does; so does a button going down.
void SetMouse(int x, int y);
// Buttons and keys as held now. One that goes down counts as a press for the
// latch of Platform.h: down and up again before the next read, it still reads
// as down through the sample after the next PresentFrame.
void SetButtons(int bits);  // bit 1 left, bit 2 right
// A key that steers (TakeNavActions) queues its action as it goes down;
// down again while held is the keyboard's auto-repeat.
void SetKey(int scanCode, bool down);
// Game pads, as the window backend reads SDL's game controllers, through the
// same mapping: a button held or let go, the left stick (-32768..32767 each
// way, y downwards); repeats follow this backend's clock. A pad is any number.
void SetPadButton(int pad, PadButton button, bool down);
void SetPadStick(int pad, int x, int y);
void RemovePad(int pad);  // unplugged
void SetWindowActive(bool active);
void SetQuitRequested(bool quit);  // ProcessMessage returns nonzero
void DropFile(const std::string& path);

// What AskYesNo answers (0 No, 1 Yes; 0 after Reset).
void SetYesNoAnswer(int answer);

// Whether draw calls are told to the observer: on by default; tools and
// benchmarks turn it off.
void SetLoggingEnabled(bool on);
// What SetYesNoDefault set (1 after Reset).
int YesNoDefault();

// A fresh headless backend for the calling thread while it lives: every
// platform call and every control above made on this thread go to it,
// whatever backend the process chose, with its own clock, input, handles and
// random generator state. Logging is off. One game per thread, no sharing.
class ThreadBackend {
public:
    ThreadBackend();
    ~ThreadBackend();
    ThreadBackend(const ThreadBackend&) = delete;
    ThreadBackend& operator=(const ThreadBackend&) = delete;

private:
    void* previous;
};

}  // namespace headless
