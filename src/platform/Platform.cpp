/*
 * Carries the game's calls to the backend, and does here the work that does not depend on which
 * backend is in use. Many Platform methods pass straight through. Others first replace null text,
 * refuse bad load arguments, or merge several sources of input into one answer. Language changes
 * run through SystemServices, which moves the files' overlay along, and then back to the backend
 * for the pictures. The pointer to those services is borrowed and starts null, so UseServices has
 * to come before any call on language or files.
 */
#include "platform/Platform.h"

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/PlatformImpl.h"

namespace platform {

int PlatformImpl::NextHandle() {
    // The wrap is tested before adding, because INT_MAX + 1 overflows a signed int. After INT_MAX
    // the count goes on at 1, which skips 0 and the negative numbers that mean failure.
    int handle = nextHandle;
    nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
    return handle;
}

}  // namespace platform

Platform::Platform(platform::PlatformImpl& backend) : impl(backend), services(nullptr) {}

// Works in three steps: settle the code, read its catalogue, then let the language decide what is
// really spoken. The decision may differ from the request, so callers must use the returned code
// and not their own choice.
std::string SystemServices::SetLanguage(const std::string& choice) {
    std::string code = choice;
    if (code.empty() || code == "auto") {
        const OsServices& system = *os;
        code =
            LanguageForSystem([&system](const char* name) { return system.GetEnv(name); }, system.PreferredLanguages(),
                              [this](const std::string& c) { return IsLanguageInstalled(files, c); });
    }
    std::string catalogue;
    // The game's own language needs no catalogue, so no file is read for it. A failed read leaves
    // the text empty, whatever was read before the failure, and Take gets that empty text to
    // decide on.
    if (code != kOwnLanguage && !files.ReadWholeFile(CatalogueGamePath(code).c_str(), &catalogue)) catalogue.clear();
    const std::string now = language.Take(code, catalogue);
    // Follows the code Take returned, not the one asked for. Otherwise, after a fallback, files
    // would come from one language and texts from another.
    files.SetLanguageOverlay(now);
    return now;
}

std::string Platform::SetLanguage(const std::string& choice) {
    // A copy, taken before the switch, so it still holds the old code when the two are compared.
    // Choosing the current language again reloads no pictures.
    const std::string before = services->language.Code();
    const std::string now = services->SetLanguage(choice);
    if (now != before) impl.ReloadLanguagePictures();
    return now;
}

std::string Platform::SwitchLanguage() {
    // The handler is told last, when overlay, texts and pictures have already changed, so whatever
    // it redraws or reads is in the new language. It is told even if the code came out the same.
    const std::string now = SetLanguage(NextLanguage(services->files, services->language.Code()));
    services->language.TellSwitched();
    return now;
}

void Platform::SetDisplayLostHook(void (*hook)()) { impl.SetDisplayLostHook(hook); }

int Platform::ChangeWindowMode(int windowed) { return impl.ChangeWindowMode(windowed); }
int Platform::SetLogFileEnabled(int enabled) { return impl.SetLogFileEnabled(enabled); }
int Platform::SetMainWindowTitle(const char* cp932Title) { return impl.SetMainWindowTitle(cp932Title); }
int Platform::SetWindowIcon(const char* gamePath) { return impl.SetWindowIcon(gamePath); }
int Platform::WriteLog(const char* text) { return impl.WriteLog(text); }
int Platform::PlatformInit() { return impl.PlatformInit(); }
int Platform::PlatformEnd() { return impl.PlatformEnd(); }
int Platform::SetAlwaysRunFlag(int flag) { return impl.SetAlwaysRunFlag(flag); }
int Platform::SetDrawScreen(int screen) { return impl.SetDrawScreen(screen); }
int Platform::IsWindowMode() { return impl.IsWindowMode(); }
int Platform::IsWindowActive() { return impl.IsWindowActive(); }
int Platform::ProcessMessage() { return impl.ProcessMessage(); }

int Platform::SetPlayerOptions(const PlayerOptions& options) { return impl.SetPlayerOptions(options); }
PlayerOptions Platform::GetPlayerOptions() { return impl.GetPlayerOptions(); }
void Platform::SetPlayerOptionsHandler(std::function<void()> handler) {
    impl.SetPlayerOptionsHandler(std::move(handler));
}
int Platform::SetYesNoDefault(int yes) { return impl.SetYesNoDefault(yes); }

// Kept as a flag here, not in the backend. PlaySoundEffect reads it; the music calls do not.
void Platform::SuppressSoundEffects(int on) { soundEffectsSuppressed = on ? 1 : 0; }

void Platform::ReloadLanguagePictures() { impl.ReloadLanguagePictures(); }

int Platform::ClearScreen() { return impl.ClearScreen(); }
int Platform::PresentFrame() {
    // The input sample is closed before the backend presents the picture, and it is closed
    // whatever the presenting returns.
    impl.EndInputSample();
    return impl.PresentFrame();
}
// A frame not shown still spends its taps.
int Platform::EndUnseenFrame() {
    impl.EndInputSample();
    return 0;
}
int Platform::SetBlendMode(int mode, int value) { return impl.SetBlendMode(mode, value); }
// Either pointer may be null when the caller wants just one of the two values.
int Platform::GetBlendMode(int* mode, int* value) {
    if (mode) *mode = impl.BlendMode();
    if (value) *value = impl.BlendValue();
    return 0;
}
int Platform::SetSamplingMode(int mode) { return impl.SetSamplingMode(mode); }
int Platform::DrawImage(int x, int y, int image, int transparent) { return impl.DrawImage(x, y, image, transparent); }
int Platform::DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    return impl.DrawImageStretched(x1, y1, x2, y2, image, transparent);
}
int Platform::DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) {
    return impl.DrawImageRotated(x, y, scale, angle, image, transparent, mirror);
}
int Platform::DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) {
    return impl.DrawRectangle(x1, y1, x2, y2, color, filled);
}
int Platform::DrawPlainText(int x, int y, const char* cp932Text, unsigned int color, unsigned int edgeColor) {
    return impl.DrawPlainText(x, y, cp932Text ? cp932Text : "", color, edgeColor);
}
// Font type, character set and the reserved values are accepted but have no effect. An edge size
// left at its default reaches the backend as -1.
int Platform::CreateFontToHandle(const char* face, int size, int thickness, int /*fontType*/, int /*charSet*/,
                                 int edgeSize, int italic, int /*reserved1*/, int /*reserved2*/) {
    return impl.CreateFont(face, size, thickness, edgeSize, italic);
}
int Platform::DeleteFont(int font) { return impl.DeleteFont(font); }
// Passing a va_list picks the overload below, since a match with "..." ranks last. Without that
// overload this call would choose itself again and never end.
int Canvas::DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format, ...) {
    va_list args;
    va_start(args, cp932Format);
    const int result = DrawFormattedTextWithFont(x, y, color, font, cp932Format, args);
    va_end(args);
    return result;
}
// Formats twice: the first pass only measures, the second writes into a buffer of the right size,
// so the text has no fixed length limit. A null format gives -1 and draws nothing.
int Canvas::DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format,
                                      std::va_list args) {
    if (!cp932Format) return -1;
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and args stays
    // fresh for the second pass.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, cp932Format, copy);
    va_end(copy);
    std::string text;
    // A length of 0 or a formatting error (negative) leaves the text empty, and the draw call is
    // still made with it.
    if (length > 0) {
        // One more char than the length, for the closing zero: "12" measures 2, needs 3, and 2 are
        // copied into the text.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), cp932Format, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    return DrawTextWithFont(x, y, text.c_str(), color, font, 0);
}
int Platform::DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font,
                               unsigned int edgeColor) {
    return impl.DrawTextWithFont(x, y, color, font, cp932Text ? cp932Text : "", edgeColor);
}
int Platform::GetTextWidth(const char* cp932Text, int font) {
    return impl.GetTextWidth(cp932Text ? cp932Text : "", font);
}
int Platform::ClearTypedText() { return impl.ClearTypedText(); }

int Platform::LoadImageFile(const char* gamePath) { return gamePath ? impl.LoadImageFile(gamePath) : -1; }
int Platform::LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles) {
    // The grid may have more cells than are asked for, but not fewer: with 4 across and 3 down, a
    // count of 10 passes and 13 is refused. Refusal comes before the backend is called, so handles
    // is left untouched.
    if (!gamePath || !handles || count <= 0 || xCount <= 0 || yCount <= 0 || w <= 0 || h <= 0 ||
        count > xCount * yCount)
        return -1;
    return impl.LoadImageDivided(gamePath, count, xCount, yCount, w, h, handles);
}
int Platform::DeleteImage(int image, int /*logOnly*/) { return impl.DeleteImage(image); }
int Platform::GetImageSize(int image, int* width, int* height) {
    // Both sizes start at 0, so the caller's variables are always set, even when the backend fails
    // without writing any.
    int w = 0, h = 0;
    int result = impl.GetImageSize(image, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
    return result;
}

int Platform::LoadSound(const char* gamePath, int buffers) {
    // A sound gets at least one buffer: 0 or a negative count becomes 1.
    return gamePath ? impl.LoadSound(gamePath, buffers < 1 ? 1 : buffers) : -1;
}
int Platform::DeleteSound(int sound, int /*logOnly*/) { return impl.DeleteSound(sound); }
int Platform::PlaySoundEffect(int sound, int playType, int fromStart) {
    // Reports 0, as for success, so callers need not know that effects are off.
    if (soundEffectsSuppressed) return 0;
    return impl.PlaySoundEffect(sound, playType, fromStart);
}
int Platform::SetSoundVolume(int volume, int sound) { return impl.SetSoundVolume(volume, sound); }
int Platform::PlayMusicFile(const char* gamePath, int playType) {
    return gamePath ? impl.PlayMusicFile(gamePath, playType) : -1;
}
int Platform::StopMusicFile() { return impl.StopMusicFile(); }
int Platform::IsMusicPlaying() { return impl.IsMusicPlaying(); }

int Platform::IsKeyDown(int scanCode) {
    // The keyboard is read first and unconditionally. Inside the || below, a held pad button would
    // skip it, and a read is what tells the latch that a press was seen. Only the value 1 counts
    // as down.
    const int key = impl.IsKeyDown(scanCode);
    return impl.PadKeyDown(scanCode) || key == 1 ? 1 : 0;
}
// Bit i stands for the input at place i in the bindings. With three inputs, the first and third
// held, the result is 1 | 4 = 5. A keyboard input goes through IsKeyDown, so a pad button that
// counts as that key sets its bit too.
unsigned Platform::ActionInputsDown(Action action) {
    unsigned bits = 0;
    const std::vector<BoundInput>& inputs = impl.GetBindings().Of(action);
    // Stops at 32 inputs, the bits the result has room for; shifting 1u by 32 or more is
    // undefined. The loop does not end at the first input found down, since each has a bit of its
    // own.
    for (size_t i = 0; i < inputs.size() && i < 32; ++i) {
        const BoundInput& input = inputs[i];
        const bool down =
            input.pad ? impl.PadButtonDown(static_cast<PadButton>(input.code)) : IsKeyDown(input.code) == 1;
        if (down) bits |= 1u << i;
    }
    return bits;
}
int Platform::IsActionDown(Action action) { return ActionInputsDown(action) != 0 ? 1 : 0; }
void Platform::CaptureInput(int on) { impl.CaptureInput(on != 0); }
// A null pointer gives 0 before the backend is asked, so the waiting press is not taken.
int Platform::TakeCapturedInput(BoundInput* input) { return input && impl.TakeCaptured(input) ? 1 : 0; }
void Platform::SetBindings(const Bindings& bindings) { impl.SetBindings(bindings); }
const Bindings& Platform::GetBindings() const { return impl.GetBindings(); }
int Platform::GetMousePosition(int* x, int* y) {
    int mx = 0, my = 0;
    // While a virtual pointer is set, the real mouse is not asked and the result is 0.
    int result = impl.VirtualPointer(&mx, &my) ? 0 : impl.GetMousePosition(&mx, &my);
    if (x) *x = mx;
    if (y) *y = my;
    return result;
}
// Held buttons and steering's taps are joined: left held and right tapped give 1 | 2 = 3.
int Platform::GetMouseButtons() { return impl.GetMouseButtons() | impl.TappedButtons(); }

std::vector<NavAction> Platform::TakeNavActions() { return impl.TakeNavActions(); }
void Platform::SetVirtualPointer(int x, int y) { impl.SetVirtualPointer(x, y); }
void Platform::DropVirtualPointer() { impl.DropVirtualPointer(); }
int Platform::HasVirtualPointer() {
    // Needed only as places for VirtualPointer to write; the position is dropped.
    int x, y;
    return impl.VirtualPointer(&x, &y) ? 1 : 0;
}
// Only the three lowest bits get through: 9 becomes 1.
void Platform::TapMouseButtons(int bits) { impl.TapButtons(bits & 7); }
int Platform::GetTickMs() { return impl.GetTickMs(); }
int Platform::WaitMilliseconds(int ms) { return impl.WaitMilliseconds(ms); }
int Platform::WaitAnyKey() { return impl.WaitAnyKey(); }
int Platform::ClockSeed() { return impl.ClockSeed(); }

// Nanoseconds of the wall clock, folded to 31 bits.
int platform::PlatformImpl::ClockSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    // The upper bits are mixed into the lower ones before the mask cuts them off. For ns = 2^31
    // the mask alone would give 0; with the fold it gives 1. Clearing the top bit keeps the seed
    // from being negative.
    return static_cast<int>((ns ^ (ns >> 31)) & 0x7fffffff);
}

int Platform::SetFileDropEnabled(int enabled) { return impl.SetFileDropEnabled(enabled); }
int Platform::GetDroppedFilePath(std::string* out) { return impl.GetDroppedFilePath(out); }
int Platform::ClearDroppedFiles() { return impl.ClearDroppedFiles(); }
int Platform::AddDroppedFile(const char* nativePath) { return impl.AddDroppedFile(nativePath); }
int Platform::OfferFileDownload(const char* gamePath) { return impl.OfferFileDownload(gamePath); }

int Platform::ReadScreenPixels(std::vector<uint32_t>* pixels) { return impl.ReadScreenPixels(pixels); }

int Platform::AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes, const char* cp932No) {
    // Missing text or caption becomes empty, but a missing answer gets a word, so neither answer
    // goes without a label.
    return impl.AskYesNo(cp932Text ? cp932Text : "", cp932Caption ? cp932Caption : "", cp932Yes ? cp932Yes : "Yes",
                         cp932No ? cp932No : "No");
}
