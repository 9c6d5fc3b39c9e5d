// Inside the platform layer only: the SDL backend's state. Every SDL object
// is owned here through the deleters below; the game holds integer handles.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/PlatformImpl.h"
#include "platform/sdl/SdlPlatform.h"

namespace platform {

struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
    void operator()(Mix_Chunk* p) const { Mix_FreeChunk(p); }
    void operator()(Mix_Music* p) const { Mix_FreeMusic(p); }
    void operator()(SDL_GameController* p) const { SDL_GameControllerClose(p); }
};
template <typename T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

struct SdlImage {
    std::shared_ptr<SDL_Texture> texture;  // shared by the cells of a divided picture
    SDL_Rect source{};
    // A whole picture's game path and the file it was read from (a language
    // may have its own); empty for the cells of a divided picture.
    std::string gamePath, nativePath;
};

struct SdlSound {
    SdlPtr<Mix_Chunk> chunk;  // null when running silent
    int buffers = 3;
    std::string path;           // read when the mixer opens, if it opens later
    int volume = -1;            // as last set; -1: the sound's own
    std::vector<int> channels;  // started on, oldest first
};

struct SdlFont {
    std::shared_ptr<const std::string> file;  // what both faces read from
    SdlPtr<TTF_Font> font;
    SdlPtr<TTF_Font> outline;  // null without an edge
    int size = 0;
    int style = 0;
    int edgeSize = 0;
};

// Rendered text, kept while it is drawn again and again.
struct TextKey {
    int font;
    std::string text;
    unsigned int color;
    unsigned int edge;
    bool operator==(const TextKey& o) const {
        return font == o.font && color == o.color && edge == o.edge && text == o.text;
    }
};
struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (static_cast<size_t>(k.font) * 0x9e3779b97f4a7c15ull) ^
               (static_cast<size_t>(k.color) << 7) ^ (static_cast<size_t>(k.edge) << 29);
    }
};
struct TextEntry {
    SdlPtr<SDL_Texture> texture;
    int width = 0;
    int height = 0;
    std::list<TextKey>::iterator age;
};

// SdlLifecycle.cpp (web/WebLifecycle.cpp, win/WinLifecycle.cpp): the quit signals (through the system's services) and a
// lost display, for the whole program. Installed by SdlPlatform before
// anything else of SDL runs.
void InstallLifecycleHandlers(OsServices& os);
void RemoveLifecycleHandlers(OsServices& os);
// The hook a lost display runs (Platform::SetDisplayLostHook); on Windows,
// the end of the session.
void SetDisplayLostHookOnce(void (*hook)());
// Each window SDL opens for the game (its own, the question's): where the
// session's end reaches a program through its windows (Windows), this one's
// asks to quit and then runs the hook above.
void WatchWindowLifecycle(SDL_Window* window, OsServices& os);
// The sound library's own complaints (ALSA's, on Linux) go to the log, not
// the terminal; where there are none this does nothing.
void RouteSoundLibraryMessagesToLog();

// SDL_Init(VIDEO) took a driver that shows nothing (SdlWindow.cpp).
bool NoScreen();

// The game's font: the file fontconfig picks for a pattern (SdlDraw.cpp).
// Every language but Japanese takes the same design with proportional
// Latin letters (the Japanese face's are of one width, a typewriter's).
std::string GameFontFile(const OsServices& os, const std::string& language);

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// 48000 Hz: a 25 ms frame is 1200 samples, five chunks of 240.
constexpr int kOffscreenSoundRate = kOffscreenSamplesPerSecond;
constexpr int kOffscreenSoundChunk = 240;

// Offscreen sound (SdlOffscreen.cpp): SDL's audio thread mixes only as far as
// the frames have come. It waits inside the mixer's post-mix callback, where
// SDL holds the device lock; a mixer call from the main thread would wait for
// that lock for ever, so while it waits the main thread's mixer calls are run
// on the audio thread itself (SDL's lock is a no-op there), one at a time,
// while the main thread waits for each.
class SoundLockStep {
public:
    using Sink = OffscreenSoundSink;
    explicit SoundLockStep(Sink sink) : sink(std::move(sink)) {}

    bool Active() const { return active; }
    // From the main thread once the post-mix callback is installed: the audio
    // thread's next callback is thrown away (mixed before anything started) and
    // the thread waits there. false when it never came.
    bool Start();
    // Lets the audio thread mix `frames` more sample frames into the sink;
    // returns once it waits again. false when it stopped mixing.
    bool Advance(int frames);
    // The audio thread runs on freely (to close the device).
    void Stop();
    // Runs task on the waiting audio thread and returns when it is done.
    void Run(const std::function<void()>& task);
    // The post-mix callback's part, on the audio thread.
    void OnMixed(const float* samples, int frames);

private:
    Sink sink;
    std::mutex mutex;
    std::condition_variable changed;
    bool active = false;
    bool stopping = false;
    bool waiting = false;  // the audio thread waits inside the callback
    bool skipNext = false;
    long long mixed = 0;
    long long allowed = 0;
    const std::function<void()>* task = nullptr;
    std::atomic<std::thread::id> audioThread{};
};

// The PC scan code of an SDL scancode; 0 for a key the game has no code for.
int ToPcKey(SDL_Scancode sdl);

class SdlBackend : public PlatformImpl {
public:
    ~SdlBackend() override;

    int SetMainWindowTitle(const char* cp932Title) override;
    int WriteLog(const char* text) override;
    int PlatformInit() override;
    int PlatformEnd() override;
    int ChangeWindowMode(int windowed) override;
    int IsWindowActive() override;
    int ProcessMessage() override;

    int ClearScreen() override;
    int PresentFrame() override;
    int DrawImage(int x, int y, int image, int transparent) override;
    int DrawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) override;
    int DrawImageRotated(int x, int y, double scale, double angle, int image, int transparent, int mirror) override;
    int DrawRectangle(int x1, int y1, int x2, int y2, unsigned int color, int filled) override;
    int DrawPlainText(int x, int y, const std::string& cp932, unsigned int color, unsigned int edge) override;
    int CreateFont(const char* face, int size, int thickness, int edgeSize, int italic) override;
    int DeleteFont(int font) override;
    int DrawTextWithFont(int x, int y, unsigned int color, int font, const std::string& cp932,
                         unsigned int edge) override;
    int GetTextWidth(const std::string& cp932, int font) override;
    int ClearTypedText() override;

    int LoadImageFile(const char* gamePath) override;
    int LoadImageDivided(const char* gamePath, int count, int xCount, int yCount, int w, int h, int* handles) override;
    int DeleteImage(int image) override;
    void ReloadLanguagePictures() override;
    int GetImageSize(int image, int* width, int* height) override;

    int LoadSound(const char* gamePath, int buffers) override;
    int DeleteSound(int sound) override;
    int PlaySoundEffect(int sound, int playType, int fromStart) override;
    int SetSoundVolume(int volume, int sound) override;
    int PlayMusicFile(const char* gamePath, int playType) override;
    int StopMusicFile() override;
    int IsMusicPlaying() override;

    int IsKeyDown(int scanCode) override;
    int GetMousePosition(int* x, int* y) override;
    int GetMouseButtons() override;
    int GetTickMs() override;
    int WaitMilliseconds(int ms) override;
    int WaitAnyKey() override;

    int AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes, const char* cp932No) override;
    void SetDisplayLostHook(void (*hook)()) override { SetDisplayLostHookOnce(hook); }
#ifdef __EMSCRIPTEN__
    int OfferFileDownload(const char* gamePath) override;  // web/WebFiles.cpp
#endif
    int SetPlayerOptions(const PlayerOptions& options) override;
    PlayerOptions GetPlayerOptions() override;

    int ReadScreenPixels(std::vector<uint32_t>* pixels) override;
    void SetVirtualPointer(int x, int y) override;
    void DropVirtualPointer() override;

    // Before PlatformInit: no window; the game draws with the software renderer
    // on a surface, and the sound is mixed in lock-step into sink (SdlOffscreen.cpp).
    void SetOffscreen(SoundLockStep::Sink sink);
    bool RunSound(int frames);
    void MusicArrived();                         // SdlPlatform::MusicArrived
    void DeferSound() { soundDeferred = true; }  // SdlPlatform::DeferSound
    void OpenDeferredSound();

private:
    // SdlWindow.cpp
    bool OpenWindow();
    bool CreateRendererFor(bool software);
    bool CreateScreen();
    void OutputSize(int* w, int* h);
    SDL_Rect ViewportRect();
    void HandleEvent(const SDL_Event& e);
    bool AnyKeyDown();
    // SdlOptions.cpp
    void AutomaticWindowSize(int* w, int* h);
    void WindowedSize(int* w, int* h);
    bool SmoothPicture() const;
    void ApplyScaling();
    bool HandleOptionKey(const SDL_KeyboardEvent& key);
    bool HandleOption(Action action);
    void ToggleFullscreen();
    void NoteWindowSize();
    void ShowCursor();
    // SdlPads.cpp
    void OpenPads();
    void ClosePads();
    void HandlePadEvent(const SDL_Event& e);
    // SdlDraw.cpp
    void ApplyImageState(SDL_Texture* texture, int transparent);
    void ApplyDrawColor(unsigned int color);
    int DrawText(int x, int y, int font, const std::string& cp932, unsigned int color, unsigned int edge);
    SDL_Surface* LoadSurface(const std::string& nativePath);
    std::shared_ptr<const std::string> FontFile(const std::string& path);
    bool OpenDefaultFont();
    bool OpenFaces(SdlFont* font, const std::string& path);
    void ReleaseDrawing();
    // SdlOffscreen.cpp
    int StartOffscreen();
    // A mixer call: on the audio thread while it waits offscreen, else here.
    template <typename F>
    auto OnMixer(F call) -> decltype(call()) {
        if (!lockStep || !lockStep->Active()) return call();
        decltype(call()) result{};
        const std::function<void()> task = [&] { result = call(); };
        lockStep->Run(task);
        return result;
    }
    // SdlAudio.cpp
    bool OpenAudio();
    void ReleaseAudio();
    void ApplyVolumes();
    int PlaySoundHere(int sound, int playType);

    // GetTickMs counts from here. SDL_GetTicks is not used: on Linux it
    // truncates a negative nanosecond difference toward zero, so twice a
    // second one of its milliseconds lasts two and another none.
    const std::chrono::steady_clock::time_point tickStart = std::chrono::steady_clock::now();
    bool videoUp = false;
    bool ttfUp = false;
    bool audioUp = false;
    bool soundDeferred = false;  // the mixer waits for OpenDeferredSound
    bool quitRequested = false;
    bool active = true;
    bool clicked = false;     // a mouse button went down since WaitAnyKey last looked
    unsigned keyPresses = 0;  // key-down events so far, for WaitAnyKey
    bool offscreen = false;
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Surface> offscreenTarget;  // offscreen, what the renderer draws on
    std::unique_ptr<SoundLockStep> lockStep;
    SdlPtr<SDL_Renderer> renderer;
    SdlPtr<SDL_Texture> screen;  // the 640 x 480 picture the game draws on
    std::string fontPath;
    std::map<int, SdlImage> images;
    std::map<int, SdlSound> sounds;
    std::map<int, SdlFont> fonts;
    std::map<std::string, std::shared_ptr<const std::string>> fontFiles;  // by path, read once
    int defaultFont = -1;
    std::unordered_map<TextKey, TextEntry, TextKeyHash> textCache;
    std::list<TextKey> textAge;  // most recently used first
    SdlPtr<Mix_Music> music;
    std::string waitingMusic;  // asked for while its file was missing; empty: none
    int waitingPlayType = 0;
    bool padsUp = false;
    std::map<SDL_JoystickID, SdlPtr<SDL_GameController>> openPads;
};

}  // namespace platform
