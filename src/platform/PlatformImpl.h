// Inside the platform layer only: the interface both backends implement.
// The Platform object (Platform.h) forwards to it. State that both backends
// keep the same way lives here.
#pragma once

#include <deque>
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/InputLatch.h"
#include "platform/Navigation.h"
#include "platform/Platform.h"

namespace platform {

class PlatformImpl {
public:
    PlatformImpl() : facade(*this) {}
    virtual ~PlatformImpl() = default;
    PlatformImpl(const PlatformImpl&) = delete;
    PlatformImpl& operator=(const PlatformImpl&) = delete;

    // The object the game calls, over this backend.
    Platform facade;

    // Handles are shared by images, sounds and fonts so a number names one
    // thing. Never 0, never negative.
    int NextHandle();

    virtual int ChangeWindowMode(int windowed) {
        windowMode = windowed ? 1 : 0;
        return 0;
    }
    virtual int SetLogFileEnabled(int enabled) {
        logFile = enabled ? 1 : 0;
        return 0;
    }
    virtual int SetMainWindowTitle(const char* cp932Title) {
        title = cp932Title ? cp932Title : "";
        return 0;
    }
    virtual int PlatformInit() = 0;
    virtual int PlatformEnd() = 0;
    virtual int SetAlwaysRunFlag(int flag) {
        alwaysRun = flag ? 1 : 0;
        return 0;
    }
    virtual int SetDrawScreen(int screen) { return screen == -2 ? 0 : -1; }
    virtual int IsWindowMode() { return windowMode; }
    virtual int IsWindowActive() = 0;
    virtual int ProcessMessage() = 0;

    virtual int SetPlayerOptions(const PlayerOptions& o) {
        options = o;
        return 0;
    }
    virtual PlayerOptions GetPlayerOptions() { return options; }
    void SetPlayerOptionsHandler(std::function<void()> handler) { optionsHandler = std::move(handler); }
    int SetYesNoDefault(int yes) {
        yesNoDefault = yes ? 1 : 0;
        return 0;
    }

    virtual int ClearScreen() = 0;
    virtual int PresentFrame() = 0;
    virtual int SetBlendMode(int mode, int value) {
        blendMode = mode == 1 ? 1 : 0;
        blendValue = value < 0 ? 0 : (value > 255 ? 255 : value);
        return 0;
    }
    virtual int SetSamplingMode(int mode) {
        samplingMode = mode == 1 ? 1 : 0;
        return 0;
    }
    int BlendMode() const { return blendMode; }
    int BlendValue() const { return blendValue; }
    int SamplingMode() const { return samplingMode; }
    virtual int DrawImage(int x, int y, int image, int transparent) = 0;
    virtual int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) = 0;
    virtual int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) = 0;
    virtual int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) = 0;
    virtual int DrawPlainText(int x, int y, const std::string& cp932, unsigned int color, unsigned int edge) = 0;
    virtual int CreateFont(const char* face, int size, int thickness, int edgeSize, int italic) = 0;
    virtual int DeleteFont(int font) = 0;
    virtual int DrawTextWithFont(int x, int y, unsigned int color, int font, const std::string& cp932,
                                 unsigned int edge) = 0;
    virtual int GetTextWidth(const std::string& cp932, int font) = 0;
    virtual int ClearTypedText() { return 0; }

    virtual int LoadImageFile(const char* gamePath) = 0;
    virtual int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h,
                                 int* handles) = 0;
    virtual int DeleteImage(int image) = 0;
    virtual int GetImageSize(int image, int* width, int* height) = 0;
    // The language changed: pictures whose file now leads elsewhere are read
    // again under their handles.
    virtual void ReloadLanguagePictures() {}

    virtual int LoadSound(const char* gamePath, int buffers) = 0;
    virtual int DeleteSound(int sound) = 0;
    virtual int PlaySoundEffect(int sound, int playType, int fromStart) = 0;
    virtual int SetSoundVolume(int volume, int sound) = 0;
    virtual int PlayMusicFile(const char* gamePath, int playType) = 0;
    virtual int StopMusicFile() = 0;
    virtual int IsMusicPlaying() = 0;

    virtual int IsKeyDown(int scanCode) = 0;
    virtual int GetMousePosition(int* x, int* y) = 0;
    virtual int GetMouseButtons() = 0;
    virtual int GetTickMs() = 0;
    virtual int WaitMilliseconds(int ms) = 0;
    virtual int WaitAnyKey() = 0;
    virtual int ClockSeed();

    virtual int SetFileDropEnabled(int enabled) {
        dropEnabled = enabled ? 1 : 0;
        return 0;
    }
    virtual int GetDroppedFilePath(std::string* out) {
        if (dropped.empty()) return 0;
        if (out) *out = dropped.front();
        dropped.pop_front();
        return 1;
    }
    virtual int ClearDroppedFiles() {
        dropped.clear();
        return 0;
    }
    virtual int AddDroppedFile(const char* nativePath) {
        if (!nativePath || !*nativePath) return -1;
        dropped.push_back(nativePath);
        return 0;
    }
    virtual int OfferFileDownload(const char* /*gamePath*/) { return 0; }
    // Lines for the log before the window (and the log with it) opens.
    virtual int WriteLog(const char* text) {
        if (text) pendingLog.push_back(text);
        return 0;
    }
    virtual int SetWindowIcon(const char* gamePath) {
        iconPath = gamePath ? gamePath : "";
        return 0;
    }

    // Platform::SetDisplayLostHook; only a window backend loses a display.
    virtual void SetDisplayLostHook(void (* /*hook*/)()) {}

    virtual int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes,
                         const char* cp932No) = 0;
    virtual int ReadScreenPixels(std::vector<uint32_t>* /*pixels*/) { return -1; }

    // Called with every PresentFrame: one frame is one input sample.
    void EndInputSample() {
        keyLatch.EndSample();
        buttonLatch.EndSample();
        padKeyLatch.EndSample();
        padButtonLatch.EndSample();
        tappedButtons = 0;
    }

    // Steering (Navigation.h). A backend that shows a cursor hides it while
    // steering holds the pointer.
    std::vector<NavAction> TakeNavActions() { return navQueue.Take(); }
    virtual void SetVirtualPointer(int x, int y) {
        virtualPointer = true;
        virtualX = x;
        virtualY = y;
    }
    virtual void DropVirtualPointer() { virtualPointer = false; }
    bool VirtualPointer(int* x, int* y) const {
        if (!virtualPointer) return false;
        *x = virtualX;
        *y = virtualY;
        return true;
    }
    void TapButtons(int bits) { tappedButtons |= bits; }
    int TappedButtons() const { return tappedButtons; }
    // IsKeyDown's share of the pads: their buttons count as keys (PC codes).
    bool PadKeyDown(int pcKey) {
        return pcKey >= 0 && padKeyLatch.Read(static_cast<size_t>(pcKey), pads.HoldsKey(bindings, pcKey));
    }
    bool PadButtonDown(PadButton button) {
        return padButtonLatch.Read(static_cast<size_t>(button), pads.HoldsButton(button));
    }

    // The player's bindings (Bindings.h), and the capture of the next press
    // for a new one.
    void SetBindings(const Bindings& given) { bindings = given; }
    const Bindings& GetBindings() const { return bindings; }
    void CaptureInput(bool on) {
        capturing = on;
        captured.clear();
    }
    // While capturing, a press is kept here and does nothing else.
    bool Captured(BoundInput input) {
        if (!capturing) return false;
        if (captured.size() < 8) captured.push_back(input);
        return true;
    }
    bool TakeCaptured(BoundInput* input) {
        if (captured.empty()) return false;
        *input = captured.front();
        captured.erase(captured.begin());
        return true;
    }

protected:
    int windowMode = 0;  // fullscreen until ChangeWindowMode(1)
    int logFile = 1;
    int alwaysRun = 0;
    int blendMode = 0;
    int blendValue = 255;
    int samplingMode = 0;
    int dropEnabled = 0;
    std::string title = "Zelm";
    PlayerOptions options;
    std::function<void()> optionsHandler;
    int nextHandle = 1;
    int yesNoDefault = 1;
    std::deque<std::string> dropped;
    std::string iconPath;
    std::vector<std::string> pendingLog;
    KeyLatch keyLatch;
    ButtonLatch buttonLatch;
    NavQueue navQueue;
    PadInput pads;
    KeyLatch padKeyLatch;  // by PC scan code
    PadLatch padButtonLatch;
    Bindings bindings;
    bool capturing = false;
    std::vector<BoundInput> captured;
    bool virtualPointer = false;
    int virtualX = 0, virtualY = 0;
    int tappedButtons = 0;
};

}  // namespace platform
