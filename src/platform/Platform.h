// The platform a run stands on: window, drawing, sound, input and time, as
// one object that main (or a tool) makes and hands down in the run state.
// Its roles are apart so a caller holds only what its job needs: a render
// gets a Canvas and can draw and nothing else; Audio, Input and Clock are
// for the updates. Two backends sit behind it (SDL and headless).
//
// Rules every backend keeps:
// - Handles are positive ints; 0 is never handed out; -1 means a failed load.
//   Releasing, drawing or playing -1 or a released handle does nothing, also
//   after PlatformEnd.
// - Game paths use backslashes ("grp\\pointer.dat"); the run's Files turn
//   them into paths of this system. Every file access goes through it.
// - Text is code page 932 bytes; the platform converts where SDL needs UTF-8.
// - Keys are PC scan codes (1 Escape, 0x13 R, 0x19 P).
// - Input is sampled once a frame: every PresentFrame ends a sample. A button
//   or key that went down during a sample and that no read saw held reads as
//   down through the next sample, even if it is already up again, so a tap
//   shorter than a frame is one press of one frame (InputLatch.h).
// - Functions returning int follow the game's habit: -1 failure, else 0 or a
//   value, unless said otherwise.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "platform/Bindings.h"
#include "platform/Files.h"
#include "platform/Language.h"
#include "platform/OsServices.h"

namespace platform {
class PlatformImpl;
}

// What a run needs of the system beside its window: the operating system's
// services, the path mapping and the language. The platform is given one
// set; both read the system through os.
struct SystemServices {
    explicit SystemServices(std::unique_ptr<OsServices> system = MakeOsServices())
        : os(std::move(system)), files(*os), language(*os) {}
    // choice: a code ("ja", "en"), or "auto" (or empty) for the locale's. A
    // code without a catalogue falls back to Japanese. The files' overlay
    // follows. Returns the code now spoken.
    std::string SetLanguage(const std::string& choice);
    std::unique_ptr<OsServices> os;
    Files files;
    Language language;
};

// The player's window and sound options. The app reads them from its
// settings and hands them in before PlatformInit. The window backend applies
// them and changes them on keys the game never sees: F11 or Alt+Enter switch
// between fullscreen and a window (IsWindowMode follows), M mutes and
// unmutes (or the keys and pad buttons the player bound to these, Bindings.h).
// The handler is called after each such key; a window the player resized is
// only read back with GetPlayerOptions.
struct PlayerOptions {
    int windowWidth = 0;  // 0: the largest whole-number scale of 640 x 480 that fits
    int windowHeight = 0;
    int sharpFullscreen = 0;  // 1: whole-number scaling in fullscreen too; 0: the largest 4:3, smoothed
    int musicVolume = 100;    // percent
    int effectsVolume = 100;
    int muted = 0;
    bool operator==(const PlayerOptions&) const = default;
};

constexpr unsigned int MakeColor(int r, int g, int b) {
    return (static_cast<unsigned int>(r & 0xff) << 16) | (static_cast<unsigned int>(g & 0xff) << 8) |
           static_cast<unsigned int>(b & 0xff);
}

// What a render may do: draw, and measure what it draws.
class Canvas {
public:
    virtual int ClearScreen() = 0;                      // the whole target black, whatever the blend
    virtual int SetBlendMode(int mode, int value) = 0;  // 0 none; 1 alpha by value 0..255 (clamped)
    virtual int SetSamplingMode(int mode) = 0;          // 0 nearest, 1 bilinear
    // The blend state the next draw is made with, as SetBlendMode left it.
    virtual int GetBlendMode(int* mode, int* value) = 0;
    virtual int DrawImage(int x, int y, int image, int transparent) = 0;
    virtual int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) = 0;
    // Centred on (x, y), scaled, turned by angle radians (clockwise on screen).
    virtual int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) = 0;
    // Filled or outlined; corners may come in either order; x2/y2 are exclusive.
    virtual int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) = 0;
    virtual int DrawPlainText(int x, int y, const char* cp932Text, unsigned int color, unsigned int edgeColor) = 0;
    // Text in a created font, with an edge of the font's edge size in edgeColor
    // (0: none, as for DrawPlainText).
    virtual int DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font,
                                 unsigned int edgeColor) = 0;
    int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format, ...)
        __attribute__((format(printf, 6, 7)));
    int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format,
                                  std::va_list args) __attribute__((format(printf, 6, 0)));
    // Width in pixels of text drawn in a created font (without its edge); 0 for a bad font.
    virtual int GetTextWidth(const char* cp932Text, int font) = 0;
    virtual int GetImageSize(int image, int* width, int* height) = 0;  // -1 for a bad handle (sizes 0)
    virtual int IsWindowMode() = 0;                                    // 1 while windowed

protected:
    ~Canvas() = default;
};

class Audio {
public:
    virtual int LoadSound(const char* gamePath, int buffers) = 0;  // buffers: overlapping plays
    virtual int DeleteSound(int sound, int logOnly = 0) = 0;
    virtual int PlaySoundEffect(int sound, int playType, int fromStart) = 0;
    virtual int SetSoundVolume(int volume, int sound) = 0;              // 0..10000, 1/100 dB below full
    virtual int PlayMusicFile(const char* gamePath, int playType) = 0;  // 3: loops in the background
    virtual int StopMusicFile() = 0;
    virtual int IsMusicPlaying() = 0;  // 1 while music plays
    // While on, PlaySoundEffect plays nothing (a viewer's seek or fast play);
    // music goes on.
    virtual void SuppressSoundEffects(int on) = 0;

protected:
    ~Audio() = default;
};

class Input {
public:
    virtual int IsKeyDown(int scanCode) = 0;  // 1 while held, or latched for this frame
    // 1 while one of the action's keys or pad buttons is held (or latched),
    // by the player's bindings.
    virtual int IsActionDown(Action action) = 0;
    // Which of the action's inputs (Bindings::Of, bit by place) are held: a
    // second key going down while the first is held is a press of its own.
    virtual unsigned ActionInputsDown(Action action) = 0;
    // While on, keys and pad buttons neither steer nor switch the window or the
    // sound (F11 aside): the next one pressed waits in TakeCapturedInput.
    virtual void CaptureInput(int on) = 0;
    virtual int TakeCapturedInput(BoundInput* input) = 0;  // 1 and the oldest press, or 0
    virtual int GetMousePosition(int* x, int* y) = 0;      // 640 x 480 coordinates
    virtual int GetMouseButtons() = 0;                     // bit 1 left, bit 2 right: held, or latched for this frame
    // The steering actions since the last call, oldest first (a few dozen at most are kept).
    virtual std::vector<NavAction> TakeNavActions() = 0;
    // A pointer placed by steering: GetMousePosition reports it until the real
    // mouse moves or clicks, which drops it (HasVirtualPointer is 0 again).
    virtual void SetVirtualPointer(int x, int y) = 0;
    virtual void DropVirtualPointer() = 0;
    virtual int HasVirtualPointer() = 0;
    // Buttons pressed for this input sample only (bits as GetMouseButtons):
    // reported held until the next PresentFrame.
    virtual void TapMouseButtons(int bits) = 0;
    virtual int SetFileDropEnabled(int enabled) = 0;
    virtual int GetDroppedFilePath(std::string* out) = 0;  // 1 and the oldest path, or 0 when none
    virtual int ClearDroppedFiles() = 0;
    // Queues a native path as if it had been dropped onto the window (a file
    // named on the command line).
    virtual int AddDroppedFile(const char* nativePath) = 0;
    virtual int ClearTypedText() = 0;

protected:
    ~Input() = default;
};

class Clock {
public:
    virtual int GetTickMs() = 0;               // 32-bit millisecond tick
    virtual int WaitMilliseconds(int ms) = 0;  // pumps messages at least once
    // Until a key or button goes down (a tap counts) and all are up; -1 on a quit.
    virtual int WaitAnyKey() = 0;
    // A seed for the first game of a run: from the wall clock, so every start
    // deals a new board; the headless backend gives its virtual clock, so tests
    // and tools keep their fixed start.
    virtual int ClockSeed() = 0;

protected:
    ~Clock() = default;
};

// The whole platform of a run, over one backend.
class Platform final : public Canvas, public Audio, public Input, public Clock {
public:
    explicit Platform(platform::PlatformImpl& backend);
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // --- the system: files, language and the operating system's services ----
    // Given by the owner of the backend before anything else is asked.
    void UseServices(SystemServices& given) { services = &given; }
    Files& GameFiles() { return services->files; }
    const Files& GameFiles() const { return services->files; }
    const Language& GameLanguage() const { return services->language; }
    OsServices& System() { return *services->os; }
    const OsServices& System() const { return *services->os; }
    // SystemServices::SetLanguage, and pictures loaded already are loaded
    // again in the new language (same handles).
    std::string SetLanguage(const std::string& choice);
    // The next installed language after the current one, taken at once; the
    // language's handler is told.
    std::string SwitchLanguage();
    void SetLanguageHandler(std::function<void()> handler) { services->language.SetHandler(std::move(handler)); }
    // Run once when the window backend loses its display, just before the
    // program ends with status 1: no SDL or X call can follow, so nothing else
    // of the game runs. The hook writes what the game keeps; it may use files,
    // but not the window, drawing, sound or input.
    void SetDisplayLostHook(void (*hook)());

    // --- lifecycle and window ----------------------------------------------
    // 1 windowed, 0 fullscreen (default); once the window is open, a switch as F11 makes (-1: it failed).
    int ChangeWindowMode(int windowed);
    int SetLogFileEnabled(int enabled);
    int WriteLog(const char* text);  // a line for the platform's log (zelm.log in debug mode)
    int SetMainWindowTitle(const char* cp932Title);
    int SetWindowIcon(const char* gamePath);  // a picture file; taken when the window opens
    int PlatformInit();                       // -1 when no window could be opened
    int PlatformEnd();
    int SetAlwaysRunFlag(int flag);
    int SetDrawScreen(int screen);  // -2: the back buffer
    int IsWindowMode() override;
    int IsWindowActive();  // 1 while the window has focus
    int ProcessMessage();  // pumps events; nonzero: must quit (closed, or SIGTERM, SIGINT, SIGHUP)
    int SetPlayerOptions(const PlayerOptions& options);
    PlayerOptions GetPlayerOptions();
    void SetPlayerOptionsHandler(std::function<void()> handler);
    int SetYesNoDefault(int yes);  // the answer Enter gives in AskYesNo: 1 Yes (as at start), 0 No

    // --- the frame -----------------------------------------------------------
    int ClearScreen() override;
    int PresentFrame();  // also ends the frame's input sample
    // Ends a frame that is run but not shown (verification, a replay viewer's
    // seek, a video's skipped frames) as PresentFrame ends a shown one.
    int EndUnseenFrame();

    // --- Canvas --------------------------------------------------------------
    int SetBlendMode(int mode, int value) override;
    int GetBlendMode(int* mode, int* value) override;
    int SetSamplingMode(int mode) override;
    int DrawImage(int x, int y, int image, int transparent) override;
    int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) override;
    int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) override;
    int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) override;
    int DrawPlainText(int x, int y, const char* cp932Text, unsigned int color, unsigned int edgeColor) override;
    int DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font,
                         unsigned int edgeColor) override;
    int GetTextWidth(const char* cp932Text, int font) override;
    int GetImageSize(int image, int* width, int* height) override;

    // --- pictures and fonts: loaded in the updates, drawn by renders ----------
    int LoadImageFile(const char* gamePath);  // by content, whatever the extension
    // Cuts the picture into count cells of w x h, xCount across, yCount down,
    // left to right then top to bottom; fills handles[0..count). -1 on failure.
    int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles);
    int DeleteImage(int image, int logOnly = 0);
    int CreateFontToHandle(const char* face, int size, int thickness, int fontType = -1, int charSet = -1,
                           int edgeSize = -1, int italic = 0, int reserved1 = -1, int reserved2 = -1);
    int DeleteFont(int font);
    // The language changed: pictures whose file now leads elsewhere are read
    // again under their handles.
    void ReloadLanguagePictures();

    // --- Audio -----------------------------------------------------------------
    int LoadSound(const char* gamePath, int buffers) override;
    int DeleteSound(int sound, int logOnly = 0) override;
    int PlaySoundEffect(int sound, int playType, int fromStart) override;
    int SetSoundVolume(int volume, int sound) override;
    int PlayMusicFile(const char* gamePath, int playType) override;
    int StopMusicFile() override;
    int IsMusicPlaying() override;
    void SuppressSoundEffects(int on) override;

    // --- Input -----------------------------------------------------------------
    int IsKeyDown(int scanCode) override;
    int IsActionDown(Action action) override;
    unsigned ActionInputsDown(Action action) override;
    void CaptureInput(int on) override;
    int TakeCapturedInput(BoundInput* input) override;
    // The player's bindings, handed in by the app (from its settings) and
    // changed by the bindings page; the backend steers by them at once.
    void SetBindings(const Bindings& bindings);
    const Bindings& GetBindings() const;
    int GetMousePosition(int* x, int* y) override;
    int GetMouseButtons() override;
    std::vector<NavAction> TakeNavActions() override;
    void SetVirtualPointer(int x, int y) override;
    void DropVirtualPointer() override;
    int HasVirtualPointer() override;
    void TapMouseButtons(int bits) override;
    int SetFileDropEnabled(int enabled) override;
    int GetDroppedFilePath(std::string* out) override;
    int ClearDroppedFiles() override;
    int AddDroppedFile(const char* nativePath) override;
    int ClearTypedText() override;
    // Hands the player a copy of one of their files: the browser downloads it.
    // On a desktop the file is in the player's folder already: nothing happens.
    int OfferFileDownload(const char* gamePath);

    // --- Clock -----------------------------------------------------------------
    int GetTickMs() override;
    int WaitMilliseconds(int ms) override;
    int WaitAnyKey() override;
    int ClockSeed() override;

    // The question in a small window of its own, before the game's window opens,
    // with the two answers' labels: 1 only for Yes (no display counts as No).
    // Enter gives the focused answer, Escape No (see SetYesNoDefault). SIGTERM,
    // SIGINT or SIGHUP while it is open end the program at once with status 0,
    // so ask before there is anything to keep.
    int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes = "Yes",
                 const char* cp932No = "No");

    // The 640 x 480 picture drawn so far, 0xAARRGGBB, row by row. SDL backend
    // after PlatformInit only; -1 otherwise.
    int ReadScreenPixels(std::vector<uint32_t>* pixels);

    platform::PlatformImpl& Backend() { return impl; }

private:
    platform::PlatformImpl& impl;
    SystemServices* services;
    int soundEffectsSuppressed = 0;
};
