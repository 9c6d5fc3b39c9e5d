// What the headless backend tells an observer, and what an observer may decide
// for it. Tests attach one (tests/support/HeadlessSpy) to read what the game
// drew, played and loaded; tools attach none. With none attached, a draw call
// costs the backend one pointer test beyond finding its image: the replay tool
// makes millions of them.
#pragma once

#include <string>

// One draw call, with the blend and sampling state it was made with.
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
    unsigned int edgeColor = 0;  // DrawPlainText, DrawFormattedText (DrawTextWithFont)
    int filled = 0;
    std::string text;  // cp932 bytes for text calls
};

namespace platform {

// What the game set up for its window, as the backend keeps it.
struct WindowSetup {
    std::string title;  // cp932
    int logFile = 1;
    int alwaysRun = 0;
    int fileDrop = 0;
};

// Every operation has an empty default, so an observer overrides only what it
// needs. Failed loads, and draws or plays of unknown handles, are not told.
class HeadlessObserver {
public:
    virtual ~HeadlessObserver() = default;

    // headless::Reset put the backend back in its first state.
    virtual void OnReset() {}
    // PlatformEnd released every image and sound.
    virtual void OnPlatformEnd() {}
    // After Reset and after every change of the window's settings.
    virtual void OnWindowSetup(const WindowSetup& /*setup*/) {}

    // Draw calls, ClearScreen and PresentFrame included, while the backend's
    // logging is on (headless::SetLoggingEnabled).
    virtual void OnDraw(const DrawCall& /*call*/) {}
    // Every PresentFrame, logging on or off.
    virtual void OnPresent() {}
    virtual void OnWait(int /*ms*/) {}  // every WaitMilliseconds call, with its argument
    virtual void OnWaitAnyKey() {}
    virtual void OnFileOffered(const char* /*gamePath*/) {}  // OfferFileDownload

    // One picture file loaded: one handle, or the pieces of a divided one.
    virtual void OnImagesLoaded(const char* /*gamePath*/, const int* /*handles*/, int /*count*/) {}
    virtual void OnSoundLoaded(const char* /*gamePath*/, int /*handle*/) {}
    virtual void OnReleased(int /*handle*/) {}  // a live image or sound
    virtual void OnSoundPlayed(int /*sound*/) {}
    virtual void OnSoundVolume(int /*sound*/, int /*volume*/) {}
    virtual void OnMusicPlayed(const char* /*gamePath*/) {}
    virtual void OnMusicStopped() {}

    // Asked before the backend decides, to test the game's error paths.
    virtual bool FailsInit() { return false; }                          // PlatformInit returns -1
    virtual bool FailsLoad(const char* /*gamePath*/) { return false; }  // pictures, sounds, music
    // True, with the size, to use instead of the picture file's own.
    virtual bool ImageSizeFor(const char* /*gamePath*/, int* /*w*/, int* /*h*/) { return false; }
};

}  // namespace platform

namespace headless {

// Attaches an observer (nullptr takes it off). It stays attached across Reset,
// and is told at once what the window's settings are.
void SetObserver(platform::HeadlessObserver* observer);

}  // namespace headless
