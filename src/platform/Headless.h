// Control of the headless backend: a clock, mouse, keys, focus and dropped
// files that a test or tool drives, and a log of every draw call.
// Used by tests, benchmarks and zelm-replay; never by game code.
#pragma once

#include <string>
#include <vector>

struct DrawCall {
    std::string op;                      // "DrawImage", "DrawImageStretched", "DrawImageRotated",
                                         // "DrawRectangle", "DrawPlainText", "DrawFormattedText",
                                         // "ClearScreen", "PresentFrame"
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // position; rectangles and stretches use both corners
    int image = 0;                       // image or font handle
    int transparent = 0;
    double scale = 1.0, angle = 0.0;
    int mirror = 0;
    int blendMode = 0, blendValue = 255;  // the blend state the call was made with
    int samplingMode = 0;
    unsigned int color = 0;
    unsigned int edgeColor = 0;  // DrawPlainText
    int filled = 0;
    std::string text;  // cp932 bytes for text calls
};

namespace headless {

// Puts the headless backend back in its first state: clock 0, mouse (0, 0),
// no buttons or keys, window active, nothing dropped, empty logs, images,
// sounds and fonts forgotten, registered sizes and failing paths cleared,
// window settings back to their defaults. Does not reseed the random generator.
void Reset();

// Clock. GetTickMs returns the current value; WaitMilliseconds(ms) advances
// it by ms when ms > 0. autoStep is added after every GetTickMs read, so
// busy-waits end (0 by default).
void SetTime(int ms);
void AdvanceTime(int ms);
void SetAutoStep(int msPerRead);

void SetMouse(int x, int y);
void SetButtons(int bits);  // bit 1 left, bit 2 right
void SetKey(int scanCode, bool down);
void SetWindowActive(bool active);
void SetQuitRequested(bool quit);  // ProcessMessage returns nonzero
void DropFile(const std::string& path);

// What AskYesNo answers (0 No, 1 Yes; 0 after Reset).
void SetYesNoAnswer(int answer);

// Image loading: a registered size wins; otherwise a real file is decoded
// for its size (a file that is no picture fails to load); a missing file
// loads as 0 x 0.
void SetImageSizeForPath(const std::string& gamePath, int w, int h);
// Paths that fail to load, to test error paths.
void FailLoadsOf(const std::string& gamePath);

// Draw log.
void SetLoggingEnabled(bool on);  // on by default; benchmarks turn it off
const std::vector<DrawCall>& DrawLog();
void ClearDrawLog();
// Path a handle was loaded from ("" if unknown); sound and music log.
std::string PathOfHandle(int handle);
const std::vector<std::string>& SoundLog();  // "play <path>", "volume <v> <path>", "music <path>", "stop"
void ClearSoundLog();
int LoadCount();       // images and sounds loaded so far
int LiveImageCount();  // image handles not yet released
int LiveSoundCount();

// What the game set up.
std::string WindowTitle();  // cp932, "Zelm" after Reset
int LogFileEnabled();
int YesNoDefault();  // what SetYesNoDefault set (1 after Reset)
int AlwaysRunFlag();
int FileDropEnabled();
int WaitAnyKeyCount();                  // WaitAnyKey calls since Reset
int PresentCount();                     // PresentFrame calls since Reset
const std::vector<int>& WaitLog();      // the argument of every WaitMilliseconds call
void SetPlatformInitFails(bool fails);  // PlatformInit returns -1, as with no display

}  // namespace headless
