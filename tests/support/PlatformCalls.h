// The platform's operations as free functions, for tests and benchmarks that
// drive one platform at a time: each call goes to the test's platform (a
// TestPlatform's while one lives on the thread, else the process's own
// headless one, logging on). The game and the tools call the objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Headless.h"
#include "support/PlatformCalls.h"
#include "platform/Platform.h"
#include "platform/Random.h"

// The test's platform, and its headless one (the process's own while a
// TestPlatform names a window's platform).
Platform& CurrentPlatform();
HeadlessPlatform& CurrentHeadless();

// While it lives, the free functions on this thread go to the platform it
// names (a window's, or a headless one of the test's own); nested in order.
class TestPlatform {
public:
    explicit TestPlatform(Platform& platform);
    explicit TestPlatform(HeadlessPlatform& headless);
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

private:
    Platform* previous;
    HeadlessPlatform* previousHeadless;
};

enum class Backend { Sdl, Headless };
// Headless: the free functions go to the process's own headless platform
// again (a test that ran a window's platform before).
void SelectBackend(Backend backend);

// --- lifecycle and window -------------------------------------------------
int ChangeWindowMode(int windowed);  // 1 windowed, 0 fullscreen (default)
int SetLogFileEnabled(int enabled);
int WriteLog(const char* text);  // a line for the platform's log (zelm.log in debug mode)
int SetMainWindowTitle(const char* cp932Title);
int SetWindowIcon(const char* gamePath);  // a picture file; taken when the window opens
int PlatformInit();                       // -1 when no window could be opened
int PlatformEnd();
int SetAlwaysRunFlag(int flag);
int SetDrawScreen(int screen);  // -2: the back buffer
int IsWindowMode();             // 1 while windowed
int IsWindowActive();           // 1 while the window has focus
int ProcessMessage();           // pumps events; nonzero: must quit (closed, or SIGTERM, SIGINT, SIGHUP)

// --- the player's window and sound options -----------------------------------
// The app reads them from its settings and hands them in before PlatformInit.
// The window backend applies them and changes them on keys the game never
// sees: F11 or Alt+Enter switch between fullscreen and a window (IsWindowMode
// follows), M mutes and unmutes. The handler is called after each such key;
// a window the player resized is only read back with GetPlayerOptions.

int SetPlayerOptions(const PlayerOptions& options);
PlayerOptions GetPlayerOptions();
void SetPlayerOptionsHandler(void (*handler)());
int SetYesNoDefault(int yes);  // the answer Enter gives in AskYesNo: 1 Yes (as at start), 0 No

// --- drawing ----------------------------------------------------------------
int ClearScreen();
int PresentFrame();                     // also ends the frame's input sample
int SetBlendMode(int mode, int value);  // 0 none; 1 alpha by value 0..255 (clamped)
int SetSamplingMode(int mode);          // 0 nearest, 1 bilinear
int DrawImage(int x, int y, int image, int transparent);
int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent);
// Centred on (x, y), scaled, turned by angle radians (clockwise on screen).
int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror);
// Filled or outlined; corners may come in either order; x2/y2 are exclusive.
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled);
int DrawPlainText(int x, int y, const char* cp932Text, unsigned int color, unsigned int edgeColor);
int CreateFontToHandle(const char* face, int size, int thickness, int fontType = -1, int charSet = -1,
                       int edgeSize = -1, int italic = 0, int reserved1 = -1, int reserved2 = -1);
int DeleteFont(int font);
int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format, ...);
// Text in a created font, with an edge of the font's edge size in edgeColor
// (0: none, as for DrawPlainText).
int DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font, unsigned int edgeColor);
// Width in pixels of text drawn in a created font (without its edge); 0 for a bad font.
int GetTextWidth(const char* cp932Text, int font);
int ClearTypedText();

// Ends a frame that is run but not shown (verification, a replay viewer's
// seek, a video's skipped frames) as PresentFrame ends a shown one.
int EndUnseenFrame();

// --- pictures -------------------------------------------------------------
int LoadImageFile(const char* gamePath);  // by content, whatever the extension
// Cuts the picture into count cells of w x h, xCount across, yCount down,
// left to right then top to bottom; fills handles[0..count). -1 on failure.
int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles);
int DeleteImage(int image, int logOnly = 0);
int GetImageSize(int image, int* width, int* height);  // -1 for a bad handle (sizes set to 0)

// --- sound and music ------------------------------------------------------
int LoadSound(const char* gamePath, int buffers);  // buffers: overlapping plays
int DeleteSound(int sound, int logOnly = 0);
int PlaySoundEffect(int sound, int playType, int fromStart);
int SetSoundVolume(int volume, int sound);              // 0..10000, 1/100 dB below full
int PlayMusicFile(const char* gamePath, int playType);  // 3: loops in the background
int StopMusicFile();
int IsMusicPlaying();  // 1 while music plays
// While on, PlaySoundEffect plays nothing (a viewer's seek or fast play);
// music goes on.
void SuppressSoundEffects(int on);

// --- input and time -------------------------------------------------------
int IsKeyDown(int scanCode);           // 1 while held, or latched for this frame
int GetMousePosition(int* x, int* y);  // 640 x 480 coordinates
int GetMouseButtons();                 // bit 1 left, bit 2 right: held, or latched for this frame
int GetTickMs();                       // 32-bit millisecond tick
int WaitMilliseconds(int ms);          // pumps messages at least once
int WaitAnyKey();                      // until a key or button goes down (a tap counts) and all are up; -1 on a quit
// A seed for the first game of a run: from the wall clock, so every start
// deals a new board; the headless backend gives its virtual clock, so tests
// and tools keep their fixed start.
int ClockSeed();

// --- keyboard and gamepad steering -----------------------------------------
// The keys that steer (arrows and W A S D move, Z or J turn counter-clockwise,
// X or K clockwise, Enter or Space confirm) and a pad's buttons, d-pad and
// stick are queued as actions; core turns them into a pointer over a button
// or group and a click before the input is sampled, so the game sees a mouse.
// Held arrows repeat (the keyboard's own repeat; the pad's d-pad and stick
// repeat here). Keys held with Alt, Ctrl or a system key do not steer.

// A pad's buttons count as the first key of their action (by default A as Z, B as X, Start as P, Back as R, the
// d-pad as the arrows): IsKeyDown sees them held.

// The actions since the last call, oldest first (a few dozen at most are kept).
std::vector<NavAction> TakeNavActions();
// The player's bindings (Bindings.h) and the input read through them.
void SetBindings(const Bindings& bindings);
int IsActionDown(Action action);
unsigned ActionInputsDown(Action action);
void CaptureInput(int on);
int TakeCapturedInput(BoundInput* input);
// A pointer placed by steering: GetMousePosition reports it until the real
// mouse moves or clicks, which drops it (HasVirtualPointer is 0 again).
void SetVirtualPointer(int x, int y);
void DropVirtualPointer();
int HasVirtualPointer();
// Buttons pressed for this input sample only (bits as GetMouseButtons):
// reported held until the next PresentFrame.
void TapMouseButtons(int bits);

// --- random numbers (MT19937, 1998 seeding; shared by both backends) -------
int RandomInt(int max);  // 0..max inclusive
int SeedRandom(int seed);
// The generator's whole state (624 words, then the position), to tell two
// runs apart in tests.
std::vector<uint32_t> RandomState();

// --- dropped files ----------------------------------------------------------
int SetFileDropEnabled(int enabled);
int GetDroppedFilePath(std::string* out);  // 1 and the oldest path, or 0 when none
int ClearDroppedFiles();
// Queues a native path as if it had been dropped onto the window (a file
// named on the command line).
int AddDroppedFile(const char* nativePath);
// Hands the player a copy of one of their files: the browser downloads it.
// On a desktop the file is in the player's folder already: nothing happens.
int OfferFileDownload(const char* gamePath);

// --- files, language and operating-system services (Files.h, Language.h,
// OsServices.h), on the calling thread's platform's set ---------------------
int AcquireSingleInstance(const char* name, const char* openFile = nullptr);
int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes = "Yes", const char* cp932No = "No");
int ReadSetting(const char* section, const char* key, int def, const char* gamePath);
void SetDisplayLostHook(void (*hook)());
int ReadSettingText(const char* section, const char* key, std::string* value, const char* gamePath);
int WriteSettings(const std::vector<SettingChange>& changes, const char* gamePath);
void SetPathRoots(const std::vector<PathRule>& rules, const std::string& otherRoot);
std::string NativePath(const char* gamePath);
std::FILE* OpenGameFile(const char* gamePath, const char* mode);
int RemoveGameFile(const char* gamePath);
int WriteGameFileAtomically(const char* gamePath, const void* bytes, size_t size);
int WriteFileAtomically(const std::string& nativePath, const void* bytes, size_t size);
int PublishGameFile(const char* tempGamePath, const char* gamePath);
int MoveGameFileIfAbsent(const char* gamePath, const char* newGamePath);
std::string Cp932ToUtf8(const std::string& cp932);
std::string Utf8ToCp932(const std::string& utf8);
std::string SetLanguage(const std::string& choice);
std::string CurrentLanguage();
std::string SwitchLanguage();
void SetLanguageHandler(void (*handler)());
std::string Tr(const char* japanese);
std::vector<std::string> InstalledLanguages();
bool IsLanguageInstalled(const std::string& code);

// --- random numbers, from the generator a TestRandom names (a test's run's),
// else the thread's own ---------------------------------------------------------
class TestRandom {
public:
    explicit TestRandom(Random& random);
    ~TestRandom();
    TestRandom(const TestRandom&) = delete;
    TestRandom& operator=(const TestRandom&) = delete;

private:
    Random* previous;
};
int RandomInt(int max);
int SeedRandom(int seed);
std::vector<uint32_t> RandomState();
uint32_t RandomRaw32();

// --- the headless platform's controls, on CurrentHeadless() -----------------
namespace headless {
void Reset();
void SetTime(int ms);
void AdvanceTime(int ms);
void SetAutoStep(int msPerRead);
void SetMouse(int x, int y);
void SetButtons(int bits);
void SetKey(int scanCode, bool down);
void SetPadButton(int pad, PadButton button, bool down);
void SetPadStick(int pad, int x, int y);
void RemovePad(int pad);
void SetWindowActive(bool active);
void SetQuitRequested(bool quit);
void DropFile(const std::string& path);
void SetYesNoAnswer(int answer);
void SetLoggingEnabled(bool on);  // on for the process's own
void SetObserver(platform::HeadlessObserver* observer);
int YesNoDefault();
}  // namespace headless

// --- diagnostics ------------------------------------------------------------
// The 640 x 480 picture drawn so far, 0xAARRGGBB, row by row. SDL backend
// after PlatformInit only; -1 otherwise.
int ReadScreenPixels(std::vector<uint32_t>* pixels);
