// The operations of Platform.h, forwarded to the chosen backend.
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/PlatformImpl.h"

namespace platform {

// Per thread: a thread with a backend of its own counts its own handles.
int NextHandle() {
    thread_local int next = 1;
    int handle = next;
    next = next == INT_MAX ? 1 : next + 1;
    return handle;
}

}  // namespace platform

namespace {

Backend chosen = Backend::Headless;
// Programs built without the SDL library (the replay tool) never have one, so
// they start without loading SDL's libraries.
platform::PlatformImpl* sdl = nullptr;
// The chosen backend, looked up once per thread: every draw call passes
// through here and the replay tool makes millions of them.
thread_local platform::PlatformImpl* current = nullptr;
thread_local platform::PlatformImpl* threadOwn = nullptr;
// Read from Xlib's I/O error handler, whatever thread it runs on.
std::atomic<void (*)()> displayLostHook{nullptr};

int soundEffectsSuppressed = 0;
void (*presentOverlay)(void*) = nullptr;
void* presentOverlayContext = nullptr;

platform::PlatformImpl& Choose() {
    if (threadOwn) return *threadOwn;
    return chosen == Backend::Sdl && sdl ? *sdl : platform::HeadlessImpl();
}

inline platform::PlatformImpl& Impl() {
    if (!current) current = &Choose();
    return *current;
}

}  // namespace

void SetDisplayLostHook(void (*hook)()) { displayLostHook = hook; }

void platform::RunDisplayLostHook() {
    if (void (*hook)() = displayLostHook.exchange(nullptr)) hook();
}

void platform::InstallSdlBackend(PlatformImpl* backend) {
    sdl = backend;
    current = nullptr;
}

void platform::SetThreadBackend(PlatformImpl* backend) {
    threadOwn = backend;
    current = nullptr;
}

void platform::ReloadLanguagePictures() { Impl().ReloadLanguagePictures(); }

void SelectBackend(Backend backend) {
    chosen = backend;
    current = nullptr;
}
Backend CurrentBackend() { return chosen; }

int ChangeWindowMode(int windowed) { return Impl().ChangeWindowMode(windowed); }
int SetLogFileEnabled(int enabled) { return Impl().SetLogFileEnabled(enabled); }
int SetMainWindowTitle(const char* cp932Title) { return Impl().SetMainWindowTitle(cp932Title); }
int SetWindowIcon(const char* gamePath) { return Impl().SetWindowIcon(gamePath); }
int WriteLog(const char* text) { return Impl().WriteLog(text); }
int PlatformInit() { return Impl().PlatformInit(); }
int PlatformEnd() { return Impl().PlatformEnd(); }
int SetAlwaysRunFlag(int flag) { return Impl().SetAlwaysRunFlag(flag); }
int SetDrawScreen(int screen) { return Impl().SetDrawScreen(screen); }
int IsWindowMode() { return Impl().IsWindowMode(); }
int IsWindowActive() { return Impl().IsWindowActive(); }
int ProcessMessage() { return Impl().ProcessMessage(); }

int SetPlayerOptions(const PlayerOptions& options) { return Impl().SetPlayerOptions(options); }
PlayerOptions GetPlayerOptions() { return Impl().GetPlayerOptions(); }
void SetPlayerOptionsHandler(void (*handler)()) { Impl().SetPlayerOptionsHandler(handler); }
int SetYesNoDefault(int yes) { return Impl().SetYesNoDefault(yes); }

unsigned int MakeColor(int r, int g, int b) {
    return (static_cast<unsigned int>(r & 0xff) << 16) | (static_cast<unsigned int>(g & 0xff) << 8) |
           static_cast<unsigned int>(b & 0xff);
}

void SuppressSoundEffects(int on) { soundEffectsSuppressed = on ? 1 : 0; }
void SetPresentOverlay(void (*draw)(void* context), void* context) {
    presentOverlay = draw;
    presentOverlayContext = context;
}

int ClearScreen() { return Impl().ClearScreen(); }
int PresentFrame() {
    Impl().EndInputSample();
    if (presentOverlay) {
        platform::PlatformImpl& impl = Impl();
        const int mode = impl.BlendMode(), value = impl.BlendValue(), sampling = impl.SamplingMode();
        presentOverlay(presentOverlayContext);
        impl.SetBlendMode(mode, value);
        impl.SetSamplingMode(sampling);
    }
    return Impl().PresentFrame();
}
// A frame not shown still spends its taps.
int EndUnseenFrame() {
    Impl().EndInputSample();
    return 0;
}
int SetBlendMode(int mode, int value) { return Impl().SetBlendMode(mode, value); }
int SetSamplingMode(int mode) { return Impl().SetSamplingMode(mode); }
int DrawImage(int x, int y, int image, int transparent) { return Impl().DrawImage(x, y, image, transparent); }
int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    return Impl().DrawImageStretched(x1, y1, x2, y2, image, transparent);
}
int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) {
    return Impl().DrawImageRotated(x, y, scale, angle, image, transparent, mirror);
}
int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) {
    return Impl().DrawRectangle(x1, y1, x2, y2, color, filled);
}
int DrawPlainText(int x, int y, const char* cp932Text, unsigned int color, unsigned int edgeColor) {
    return Impl().DrawPlainText(x, y, cp932Text ? cp932Text : "", color, edgeColor);
}
int CreateFontToHandle(const char* face, int size, int thickness, int /*fontType*/, int /*charSet*/, int edgeSize,
                       int italic, int /*reserved1*/, int /*reserved2*/) {
    return Impl().CreateFont(face, size, thickness, edgeSize, italic);
}
int DeleteFont(int font) { return Impl().DeleteFont(font); }
int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format, ...) {
    if (!cp932Format) return -1;
    va_list args;
    va_start(args, cp932Format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, cp932Format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), cp932Format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    return Impl().DrawTextWithFont(x, y, color, font, text, 0);
}
int DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font, unsigned int edgeColor) {
    return Impl().DrawTextWithFont(x, y, color, font, cp932Text ? cp932Text : "", edgeColor);
}
int GetTextWidth(const char* cp932Text, int font) { return Impl().GetTextWidth(cp932Text ? cp932Text : "", font); }
int ClearTypedText() { return Impl().ClearTypedText(); }

int LoadImageFile(const char* gamePath) { return gamePath ? Impl().LoadImageFile(gamePath) : -1; }
int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles) {
    if (!gamePath || !handles || count <= 0 || xCount <= 0 || yCount <= 0 || w <= 0 || h <= 0 ||
        count > xCount * yCount)
        return -1;
    return Impl().LoadImageDivided(gamePath, count, xCount, yCount, w, h, handles);
}
int DeleteImage(int image, int /*logOnly*/) { return Impl().DeleteImage(image); }
int GetImageSize(int image, int* width, int* height) {
    int w = 0, h = 0;
    int result = Impl().GetImageSize(image, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return result;
}

int LoadSound(const char* gamePath, int buffers) {
    return gamePath ? Impl().LoadSound(gamePath, buffers < 1 ? 1 : buffers) : -1;
}
int DeleteSound(int sound, int /*logOnly*/) { return Impl().DeleteSound(sound); }
int PlaySoundEffect(int sound, int playType, int fromStart) {
    if (soundEffectsSuppressed) return 0;
    return Impl().PlaySoundEffect(sound, playType, fromStart);
}
int SetSoundVolume(int volume, int sound) { return Impl().SetSoundVolume(volume, sound); }
int PlayMusicFile(const char* gamePath, int playType) {
    return gamePath ? Impl().PlayMusicFile(gamePath, playType) : -1;
}
int StopMusicFile() { return Impl().StopMusicFile(); }
int IsMusicPlaying() { return Impl().IsMusicPlaying(); }

int IsKeyDown(int scanCode) {
    platform::PlatformImpl& impl = Impl();
    const int key = impl.IsKeyDown(scanCode);
    return impl.PadKeyDown(scanCode) || key == 1 ? 1 : 0;
}
int GetMousePosition(int* x, int* y) {
    int mx = 0, my = 0;
    int result = Impl().VirtualPointer(&mx, &my) ? 0 : Impl().GetMousePosition(&mx, &my);
    if (x) *x = mx;
    if (y) *y = my;
    return result;
}
int GetMouseButtons() { return Impl().GetMouseButtons() | Impl().TappedButtons(); }

std::vector<NavAction> TakeNavActions() { return Impl().TakeNavActions(); }
void SetVirtualPointer(int x, int y) { Impl().SetVirtualPointer(x, y); }
void DropVirtualPointer() { Impl().DropVirtualPointer(); }
int HasVirtualPointer() {
    int x, y;
    return Impl().VirtualPointer(&x, &y) ? 1 : 0;
}
void TapMouseButtons(int bits) { Impl().TapButtons(bits & 7); }
int GetTickMs() { return Impl().GetTickMs(); }
int WaitMilliseconds(int ms) { return Impl().WaitMilliseconds(ms); }
int WaitAnyKey() { return Impl().WaitAnyKey(); }
int ClockSeed() { return Impl().ClockSeed(); }

// Nanoseconds of the wall clock, folded to 31 bits.
int platform::PlatformImpl::ClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return static_cast<int>((ns ^ (ns >> 31)) & 0x7fffffff);
}

int SetFileDropEnabled(int enabled) { return Impl().SetFileDropEnabled(enabled); }
int GetDroppedFilePath(std::string* out) { return Impl().GetDroppedFilePath(out); }
int ClearDroppedFiles() { return Impl().ClearDroppedFiles(); }
int AddDroppedFile(const char* nativePath) { return Impl().AddDroppedFile(nativePath); }
int OfferFileDownload(const char* gamePath) { return Impl().OfferFileDownload(gamePath); }

int ReadScreenPixels(std::vector<uint32_t>* pixels) { return Impl().ReadScreenPixels(pixels); }

int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes, const char* cp932No) {
    return Impl().AskYesNo(cp932Text ? cp932Text : "", cp932Caption ? cp932Caption : "", cp932Yes ? cp932Yes : "Yes",
                           cp932No ? cp932No : "No");
}
