// The free functions of Legacy.h, on the calling thread's platform.
#include "platform/Legacy.h"

#include <atomic>
#include <cstdarg>
#include <vector>

#include "platform/PlatformImpl.h"

namespace {

// Forwards global calls to the facade of the backend that serves the calling thread. P() asks
// Choose once and keeps the answer in a thread-local pointer, so later calls cost one test. The
// functions that change the choice clear that pointer for their own thread only: another thread
// that has already made a call stays on the backend it found. Select and install the shared
// backend before other threads make their first call.
Backend chosen = Backend::Headless;
// Programs built without the SDL library (the replay tool) never have one, so
// they start without loading SDL's libraries.
platform::PlatformImpl* sdl = nullptr;
// The chosen backend, looked up once per thread.
thread_local platform::PlatformImpl* current = nullptr;
// Set by SetThreadBackend and not owned here: whoever sets it must keep the backend alive until it
// is taken off again.
thread_local platform::PlatformImpl* threadOwn = nullptr;
// Read from Xlib's I/O error handler, whatever thread it runs on.
std::atomic<void (*)()> displayLostHook{nullptr};

// The thread's own backend wins over the shared choice. Sdl chosen with none installed falls
// through to the headless one, so there is a backend to return in every case.
platform::PlatformImpl& Choose() {
    if (threadOwn) return *threadOwn;
    return chosen == Backend::Sdl && sdl ? *sdl : platform::HeadlessImpl();
}

// A null current means "look again", which is why the setters below only clear it and leave the
// choosing to the next call.
inline Platform& P() {
    if (!current) current = &Choose();
    return current->facade;
}

}  // namespace

// A reference kept from here does not follow a later change of backend; the free functions do,
// since they go through P() at each call.
Platform& CurrentPlatform() { return P(); }

void SetDisplayLostHook(void (*hook)()) { displayLostHook = hook; }

// The exchange takes the hook out before it is called, so one that was set runs at most once, even
// when two threads arrive together or the hook itself leads back here.
void platform::RunDisplayLostHook() {
    if (void (*hook)() = displayLostHook.exchange(nullptr)) hook();
}

// Only makes the backend available: it serves calls once Backend::Sdl is selected too, in either
// order. Null takes it away, and the shared choice is then headless.
void platform::InstallSdlBackend(PlatformImpl* backend) {
    sdl = backend;
    current = nullptr;
}

// Null puts the thread back on the shared choice. The pointer must be cleared here, or P() would
// go on using the backend it found before.
void platform::SetThreadBackend(PlatformImpl* backend) {
    threadOwn = backend;
    current = nullptr;
}

void platform::ReloadLanguagePictures() { P().ReloadLanguagePictures(); }

// Has no effect on a thread that has its own backend, as Choose looks at that one first.
void SelectBackend(Backend backend) {
    chosen = backend;
    current = nullptr;
}
// Tells what was selected, not what serves the caller: it still says Sdl when none is installed or
// when the thread has its own backend.
Backend CurrentBackend() { return chosen; }

int ChangeWindowMode(int windowed) { return P().ChangeWindowMode(windowed); }
int SetLogFileEnabled(int enabled) { return P().SetLogFileEnabled(enabled); }
int SetMainWindowTitle(const char* cp932Title) { return P().SetMainWindowTitle(cp932Title); }
int SetWindowIcon(const char* gamePath) { return P().SetWindowIcon(gamePath); }
int WriteLog(const char* text) { return P().WriteLog(text); }
int PlatformInit() { return P().PlatformInit(); }
int PlatformEnd() { return P().PlatformEnd(); }
int SetAlwaysRunFlag(int flag) { return P().SetAlwaysRunFlag(flag); }
int SetDrawScreen(int screen) { return P().SetDrawScreen(screen); }
int IsWindowMode() { return P().IsWindowMode(); }
int IsWindowActive() { return P().IsWindowActive(); }
int ProcessMessage() { return P().ProcessMessage(); }
int SetPlayerOptions(const PlayerOptions& options) { return P().SetPlayerOptions(options); }
PlayerOptions GetPlayerOptions() { return P().GetPlayerOptions(); }
void SetPlayerOptionsHandler(void (*handler)()) { P().SetPlayerOptionsHandler(handler); }
int SetYesNoDefault(int yes) { return P().SetYesNoDefault(yes); }
void SuppressSoundEffects(int on) { P().SuppressSoundEffects(on); }
int ClearScreen() { return P().ClearScreen(); }
int PresentFrame() { return P().PresentFrame(); }
int EndUnseenFrame() { return P().EndUnseenFrame(); }
int SetBlendMode(int mode, int value) { return P().SetBlendMode(mode, value); }
int SetSamplingMode(int mode) { return P().SetSamplingMode(mode); }
int DrawImage(int x, int y, int image, int transparent) { return P().DrawImage(x, y, image, transparent); }
int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    return P().DrawImageStretched(x1, y1, x2, y2, image, transparent);
}
int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) {
    return P().DrawImageRotated(x, y, scale, angle, image, transparent, mirror);
}
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) {
    return P().DrawRectangle(x1, y1, x2, y2, color, filled);
}
int DrawPlainText(int x, int y, const char* cp932Text, unsigned int color, unsigned int edgeColor) {
    return P().DrawPlainText(x, y, cp932Text, color, edgeColor);
}
int CreateFontToHandle(const char* face, int size, int thickness, int fontType, int charSet, int edgeSize, int italic,
                       int reserved1, int reserved2) {
    return P().CreateFontToHandle(face, size, thickness, fontType, charSet, edgeSize, italic, reserved1, reserved2);
}
int DeleteFont(int font) { return P().DeleteFont(font); }
int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format, ...) {
    // Tested before va_start, so this early return leaves no argument list open.
    if (!cp932Format) return -1;
    va_list args;
    va_start(args, cp932Format);
    // Formatting uses up an argument list and the text is formatted twice, first to measure and
    // then to write, so the measuring pass gets a copy.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, cp932Format, copy);
    va_end(copy);
    std::string text;
    // Zero is an empty text and a negative length a failed format; both leave text empty, and the
    // draw call is still made with it.
    if (length > 0) {
        // One byte more for the closing zero: "%d" with 120 measures 3, needs a buffer of 4, and
        // the assign below takes the 3 characters.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), cp932Format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return P().DrawTextWithFont(x, y, text.c_str(), color, font, 0);
}
// The text goes on as it is, so a percent sign in it is not taken as a format here, unlike in
// DrawFormattedTextWithFont.
int DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font, unsigned int edgeColor) {
    return P().DrawTextWithFont(x, y, cp932Text, color, font, edgeColor);
}
int GetTextWidth(const char* cp932Text, int font) { return P().GetTextWidth(cp932Text, font); }
int ClearTypedText() { return P().ClearTypedText(); }
// The handle belongs to the backend that loaded the picture. After the thread changes to another
// backend, do not use it there.
int LoadImageFile(const char* gamePath) { return P().LoadImageFile(gamePath); }
int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles) {
    return P().LoadImageDivided(gamePath, count, xCount, yCount, w, h, handles);
}
int DeleteImage(int image, int logOnly) { return P().DeleteImage(image, logOnly); }
int GetImageSize(int image, int* width, int* height) { return P().GetImageSize(image, width, height); }
int LoadSound(const char* gamePath, int buffers) { return P().LoadSound(gamePath, buffers); }
int DeleteSound(int sound, int logOnly) { return P().DeleteSound(sound, logOnly); }
int PlaySoundEffect(int sound, int playType, int fromStart) { return P().PlaySoundEffect(sound, playType, fromStart); }
int SetSoundVolume(int volume, int sound) { return P().SetSoundVolume(volume, sound); }
int PlayMusicFile(const char* gamePath, int playType) { return P().PlayMusicFile(gamePath, playType); }
int StopMusicFile() { return P().StopMusicFile(); }
int IsMusicPlaying() { return P().IsMusicPlaying(); }
int IsKeyDown(int scanCode) { return P().IsKeyDown(scanCode); }
int GetMousePosition(int* x, int* y) { return P().GetMousePosition(x, y); }
int GetMouseButtons() { return P().GetMouseButtons(); }
std::vector<NavAction> TakeNavActions() { return P().TakeNavActions(); }
void SetVirtualPointer(int x, int y) { P().SetVirtualPointer(x, y); }
void DropVirtualPointer() { P().DropVirtualPointer(); }
int HasVirtualPointer() { return P().HasVirtualPointer(); }
void TapMouseButtons(int bits) { P().TapMouseButtons(bits); }
// On the headless backend a read can move the clock: with an auto step of 5 and the clock at 100,
// two calls give 100 and 105. An added call therefore shifts the times read after it.
int GetTickMs() { return P().GetTickMs(); }
int WaitMilliseconds(int ms) { return P().WaitMilliseconds(ms); }
int WaitAnyKey() { return P().WaitAnyKey(); }
int ClockSeed() { return P().ClockSeed(); }
int SetFileDropEnabled(int enabled) { return P().SetFileDropEnabled(enabled); }
int GetDroppedFilePath(std::string* out) { return P().GetDroppedFilePath(out); }
int ClearDroppedFiles() { return P().ClearDroppedFiles(); }
int AddDroppedFile(const char* nativePath) { return P().AddDroppedFile(nativePath); }
int OfferFileDownload(const char* gamePath) { return P().OfferFileDownload(gamePath); }
int ReadScreenPixels(std::vector<uint32_t>* pixels) { return P().ReadScreenPixels(pixels); }
int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes, const char* cp932No) {
    return P().AskYesNo(cp932Text, cp932Caption, cp932Yes, cp932No);
}
