// Control of the headless backend: a clock, mouse, keys, focus and dropped
// files that a test or tool drives, and a log of every draw call.
// Used by tests, benchmarks and zelm-replay; never by game code.
#pragma once

#include <string>
#include <vector>

struct DrawCall {
    std::string op;        // "DrawImage", "DrawImageStretched", "DrawImageRotated",
                           // "DrawRectangle", "DrawPlainText", "DrawFormattedText",
                           // "ClearScreen", "PresentFrame"
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // position; rectangles and stretches use both corners
    int image = 0;         // image or font handle
    int transparent = 0;
    double scale = 1.0, angle = 0.0;
    int mirror = 0;
    int blendMode = 0, blendValue = 255;  // the blend state the call was made with
    int samplingMode = 0;
    unsigned int color = 0;
    int filled = 0;
    std::string text;      // cp932 bytes for text calls
};

namespace headless {

// Puts the headless backend back in its first state: clock 0, mouse (0, 0),
// no buttons or keys, window active, nothing dropped, empty log, images and
// sounds forgotten. Does not reseed the random generator.
void Reset();

// Clock. GetTickMs returns the current value; WaitMilliseconds(ms) advances
// it by ms when ms > 0. autoStep is added after every GetTickMs read, so
// busy-waits end (0 by default).
void SetTime(int ms);
void AdvanceTime(int ms);
void SetAutoStep(int msPerRead);

void SetMouse(int x, int y);
void SetButtons(int bits);            // bit 1 left, bit 2 right
void SetKey(int scanCode, bool down);
void SetWindowActive(bool active);
void SetQuitRequested(bool quit);     // ProcessMessage returns nonzero
void DropFile(const std::string& path);

// Image loading: headless reads the real file header for sizes when it
// exists; this registers a size for a path without a file.
void SetImageSizeForPath(const std::string& gamePath, int w, int h);
// Paths that fail to load, to test error paths.
void FailLoadsOf(const std::string& gamePath);

// Draw log.
void SetLoggingEnabled(bool on);      // on by default; benchmarks turn it off
const std::vector<DrawCall>& DrawLog();
void ClearDrawLog();
// Path a handle was loaded from ("" if unknown); sound and music log.
std::string PathOfHandle(int handle);
const std::vector<std::string>& SoundLog();   // "play <path>", "volume <v> <path>", "music <path>", "stop"
void ClearSoundLog();
int LoadCount();                      // images and sounds loaded so far

}  // namespace headless
