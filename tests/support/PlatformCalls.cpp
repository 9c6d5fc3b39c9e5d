// The free functions of PlatformCalls.h, on the test's platform.
#include "support/PlatformCalls.h"

#include <cstdarg>
#include <vector>

namespace {

// The tests' own headless platform, made at its first use: logging on, as
// the tests' draw logs expect.
struct OwnHeadless {
    // The member platform is already built when this body runs, so logging goes on before a caller
    // gets a reference to it. A tool that wants no log has to turn it off itself through
    // SetLoggingEnabled(false).
    OwnHeadless() { platform.SetLoggingEnabled(true); }
    HeadlessPlatform platform;
};

// The process's, as a static: made before the static run states that stand on
// it, so it ends after them.
HeadlessPlatform& OwnHeadlessPlatform() {
    // A function-local static is built once even when several threads arrive together, so threads
    // with no headless platform in scope share this one object and its state.
    static OwnHeadless own;
    return own.platform;
}

// The platform that game calls on this thread go to, not owned. Null means no choice was made and
// P() falls back to CurrentHeadless(). Being thread_local, a scope opened on one thread leaves the
// others on their own choice.
thread_local Platform* scoped = nullptr;
// The platform that the headless:: controls steer, not owned. It is kept apart from scoped because
// a plain Platform can be in scope that has no such controls; the two pointers may then lead to
// different platforms.
thread_local HeadlessPlatform* scopedHeadless = nullptr;
// The generator used while no TestRandom is alive. Each thread has its own, so draws on one thread
// do not shift the sequence on another.
thread_local Random threadRandom;
// Set by TestRandom and not owned: the named generator must outlive the scope that names it.
thread_local Random* namedRandom = nullptr;
Random& R() { return namedRandom ? *namedRandom : threadRandom; }

// Looked up afresh on each call, so a scope opened or closed between two calls redirects the
// second. With nothing in scope, the first call here builds the shared headless platform.
inline Platform& P() { return scoped ? *scoped : CurrentHeadless().GetPlatform(); }

}  // namespace

// Ignores scoped on purpose of type: a plain Platform in scope cannot be returned as a
// HeadlessPlatform, so the answer is then the enclosing headless one, or the shared one if there
// is none.
HeadlessPlatform& CurrentHeadless() { return scopedHeadless ? *scopedHeadless : OwnHeadlessPlatform(); }

// The reference names the platform current at this moment. A run state or pacer that keeps it
// stays with that platform even after a later scope changes what the free functions use.
Platform& CurrentPlatform() { return P(); }

// Both old pointers are saved before the body overwrites one. scopedHeadless stays as it was, so
// inside this scope SetMouse or SetKey still steer the outer headless platform, while
// GetMousePosition and IsKeyDown ask the platform given here.
TestPlatform::TestPlatform(Platform& platform) : previous(scoped), previousHeadless(scopedHeadless) {
    scoped = &platform;
}

// Sets both pointers, so that input set through headless:: is put on the same platform the game
// calls read from. The platform is borrowed and must live longer than this scope.
TestPlatform::TestPlatform(HeadlessPlatform& headless) : previous(scoped), previousHeadless(scopedHeadless) {
    scoped = &headless.GetPlatform();
    scopedHeadless = &headless;
}

// Scopes must end in reverse order and on the thread that opened them. With A opened and then B
// inside it, B puts back A's pointers and A puts back the ones before it; ending A first would let
// B later restore pointers to A's platform.
TestPlatform::~TestPlatform() {
    scoped = previous;
    scopedHeadless = previousHeadless;
}

// Drops a plain Platform in favour of the headless one. With headless H in scope and plain P
// inside it, scoped goes from P to H; with no H it becomes null, which leads to the shared
// platform. Other backend values change nothing. The choice lasts until the enclosing TestPlatform
// ends and restores its saved pointers, or for good on this thread if there is none.
void SelectBackend(Backend backend) {
    if (backend == Backend::Headless) scoped = scopedHeadless ? &scopedHeadless->GetPlatform() : nullptr;
}

// Borrows the generator and remembers the one named before, so scopes nest under the same reverse
// order as TestPlatform. The thread's own generator keeps its place in its sequence meanwhile.
TestRandom::TestRandom(Random& random) : previous(namedRandom) { namedRandom = &random; }
TestRandom::~TestRandom() { namedRandom = previous; }

int RandomInt(int max) { return R().RandomInt(max); }
// Seeds whichever generator R() picks now. A seed given before a TestRandom opens goes to the
// thread's generator and has no effect on draws made inside that scope.
int SeedRandom(int seed) { return R().SeedRandom(seed); }
std::vector<uint32_t> RandomState() { return R().RandomState(); }
uint32_t RandomRaw32() { return R().RandomRaw32(); }

namespace headless {
// Like the other controls here, this goes to CurrentHeadless() and not through P(). The pointers
// and generators of this file are left alone, so open scopes stay open.
void Reset() { CurrentHeadless().Reset(); }
void SetTime(int ms) { CurrentHeadless().SetTime(ms); }
void AdvanceTime(int ms) { CurrentHeadless().AdvanceTime(ms); }
void SetAutoStep(int msPerRead) { CurrentHeadless().SetAutoStep(msPerRead); }
void SetMouse(int x, int y) { CurrentHeadless().SetMouse(x, y); }
void SetButtons(int bits) { CurrentHeadless().SetButtons(bits); }
// Seen by IsKeyDown when P() is this same headless platform, which holds with nothing in scope,
// inside a HeadlessPlatform scope, and after SelectBackend(Backend::Headless).
void SetKey(int scanCode, bool down) { CurrentHeadless().SetKey(scanCode, down); }
void SetPadButton(int pad, PadButton button, bool down) { CurrentHeadless().SetPadButton(pad, button, down); }
void SetPadStick(int pad, int x, int y) { CurrentHeadless().SetPadStick(pad, x, y); }
void RemovePad(int pad) { CurrentHeadless().RemovePad(pad); }
void SetWindowActive(bool active) { CurrentHeadless().SetWindowActive(active); }
void SetQuitRequested(bool quit) { CurrentHeadless().SetQuitRequested(quit); }
void DropFile(const std::string& path) { CurrentHeadless().DropFile(path); }
void SetYesNoAnswer(int answer) { CurrentHeadless().SetYesNoAnswer(answer); }
void SetLoggingEnabled(bool on) { CurrentHeadless().SetLoggingEnabled(on); }
// The observer is attached to the headless platform current now. To detach it, pass null while
// that same platform is current, and do so before the observer is destroyed, as the soak run does
// with its digest.
void SetObserver(platform::HeadlessObserver* observer) { CurrentHeadless().SetObserver(observer); }
int YesNoDefault() { return CurrentHeadless().YesNoDefault(); }
}  // namespace headless

int ChangeWindowMode(int windowed) { return P().ChangeWindowMode(windowed); }
int SetLogFileEnabled(int enabled) { return P().SetLogFileEnabled(enabled); }
int SetMainWindowTitle(const char* cp932Title) { return P().SetMainWindowTitle(cp932Title); }
int SetWindowIcon(const char* gamePath) { return P().SetWindowIcon(gamePath); }
int WriteLog(const char* text) { return P().WriteLog(text); }
// This and PlatformEnd each look the platform up for themselves, so a scope must not open or close
// between the two, or the end reaches a platform other than the one started.
int PlatformInit() { return P().PlatformInit(); }
int PlatformEnd() { return P().PlatformEnd(); }
int SetAlwaysRunFlag(int flag) { return P().SetAlwaysRunFlag(flag); }
int SetDrawScreen(int screen) { return P().SetDrawScreen(screen); }
int IsWindowMode() { return P().IsWindowMode(); }
int IsWindowActive() { return P().IsWindowActive(); }
int ProcessMessage() { return P().ProcessMessage(); }
int SetPlayerOptions(const PlayerOptions& options) { return P().SetPlayerOptions(options); }
PlayerOptions GetPlayerOptions() { return P().GetPlayerOptions(); }
// A plain function pointer carries no captured state, so the handler has to find what it needs
// elsewhere. It is registered with the platform current now.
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
// Variable arguments cannot be passed on as they are, so they travel as a va_list. Nothing checks
// them against the format here: a std::string must be given as c_str().
int DrawFormattedTextWithFont(int x, int y, unsigned int color, int font, const char* cp932Format, ...) {
    va_list args;
    va_start(args, cp932Format);
    // The result is held so that va_end can run before the return. The list is used up by this
    // call and cannot be read a second time without a new va_start.
    const int result = P().DrawFormattedTextWithFont(x, y, color, font, cp932Format, args);
    va_end(args);
    return result;
}
int DrawTextWithFont(int x, int y, const char* cp932Text, unsigned int color, int font, unsigned int edgeColor) {
    return P().DrawTextWithFont(x, y, cp932Text, color, font, edgeColor);
}
int GetTextWidth(const char* cp932Text, int font) { return P().GetTextWidth(cp932Text, font); }
int ClearTypedText() { return P().ClearTypedText(); }
// The number returned is passed later to drawing and to DeleteImage, which go to the platform
// current at that time. Load, use and release therefore belong in the same platform scope.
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
void SetBindings(const Bindings& bindings) { P().SetBindings(bindings); }
int IsActionDown(Action action) { return P().IsActionDown(action); }
unsigned ActionInputsDown(Action action) { return P().ActionInputsDown(action); }
void CaptureInput(int on) { P().CaptureInput(on); }
int TakeCapturedInput(BoundInput* input) { return P().TakeCapturedInput(input); }
void SetVirtualPointer(int x, int y) { P().SetVirtualPointer(x, y); }
void DropVirtualPointer() { P().DropVirtualPointer(); }
int HasVirtualPointer() { return P().HasVirtualPointer(); }
void TapMouseButtons(int bits) { P().TapMouseButtons(bits); }
int GetTickMs() { return P().GetTickMs(); }
int WaitMilliseconds(int ms) { return P().WaitMilliseconds(ms); }
int WaitAnyKey() { return P().WaitAnyKey(); }
int ClockSeed() { return P().ClockSeed(); }
int SetFileDropEnabled(int enabled) { return P().SetFileDropEnabled(enabled); }
int GetDroppedFilePath(std::string* out) { return P().GetDroppedFilePath(out); }
int ClearDroppedFiles() { return P().ClearDroppedFiles(); }
// The game's side of file drops, sent through P(); headless::DropFile is the test's side and goes
// to CurrentHeadless().
int AddDroppedFile(const char* nativePath) { return P().AddDroppedFile(nativePath); }
int OfferFileDownload(const char* gamePath) { return P().OfferFileDownload(gamePath); }
int ReadScreenPixels(std::vector<uint32_t>* pixels) { return P().ReadScreenPixels(pixels); }
int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes, const char* cp932No) {
    return P().AskYesNo(cp932Text, cp932Caption, cp932Yes, cp932No);
}
int AcquireSingleInstance(const char* name, const char* openFile) {
    return P().System().AcquireSingleInstance(name, openFile);
}
int ReadSetting(const char* section, const char* key, int def, const char* gamePath) {
    return P().GameFiles().ReadSetting(section, key, def, gamePath);
}
void SetDisplayLostHook(void (*hook)()) { P().SetDisplayLostHook(hook); }
int ReadSettingText(const char* section, const char* key, std::string* value, const char* gamePath) {
    return P().GameFiles().ReadSettingText(section, key, value, gamePath);
}
int WriteSettings(const std::vector<SettingChange>& changes, const char* gamePath) {
    return P().GameFiles().WriteSettings(changes, gamePath);
}
// The rules go to the file service of the platform current now, so set them after opening the
// TestPlatform they are meant for.
void SetPathRoots(const std::vector<PathRule>& rules, const std::string& otherRoot) {
    P().GameFiles().SetPathRoots(rules, otherRoot);
}
std::string NativePath(const char* gamePath) { return P().GameFiles().NativePath(gamePath); }
std::FILE* OpenGameFile(const char* gamePath, const char* mode) { return P().GameFiles().OpenGameFile(gamePath, mode); }
int RemoveGameFile(const char* gamePath) { return P().GameFiles().RemoveGameFile(gamePath); }
int WriteGameFileAtomically(const char* gamePath, const void* bytes, size_t size) {
    return P().GameFiles().WriteGameFileAtomically(gamePath, bytes, size);
}
int WriteFileAtomically(const std::string& nativePath, const void* bytes, size_t size) {
    return P().GameFiles().WriteFileAtomically(nativePath, bytes, size);
}
int PublishGameFile(const char* tempGamePath, const char* gamePath) {
    return P().GameFiles().PublishGameFile(tempGamePath, gamePath);
}
int MoveGameFileIfAbsent(const char* gamePath, const char* newGamePath) {
    return P().GameFiles().MoveGameFileIfAbsent(gamePath, newGamePath);
}
// Conversion is a service of the platform too: called with nothing in scope, even this builds the
// shared headless platform if it does not exist yet.
std::string Cp932ToUtf8(const std::string& cp932) { return P().System().Cp932ToUtf8(cp932); }
std::string Utf8ToCp932(const std::string& utf8) { return P().System().Utf8ToCp932(utf8); }
std::string SetLanguage(const std::string& choice) { return P().SetLanguage(choice); }
std::string CurrentLanguage() { return P().GameLanguage().Code(); }
std::string SwitchLanguage() { return P().SwitchLanguage(); }
void SetLanguageHandler(void (*handler)()) { P().SetLanguageHandler(handler); }
// Returned as a string of its own, so the caller's text stays valid when the language changes
// afterwards.
std::string Tr(const char* japanese) { return P().GameLanguage().Tr(japanese); }
// The GameFiles argument selects the overload that takes a file service. The call is therefore not
// a recursion into this function, which takes no arguments; IsLanguageInstalled below works the
// same way with two arguments against one.
std::vector<std::string> InstalledLanguages() { return ::InstalledLanguages(P().GameFiles()); }
bool IsLanguageInstalled(const std::string& code) { return ::IsLanguageInstalled(P().GameFiles(), code); }
