// SDL backend: start and end, the window, events, input, time.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

// PC keyboard scan codes (set 1; extended keys as 0x80 | code) and SDL's.
struct KeyPair {
    int pc;
    SDL_Scancode sdl;
};
// clang-format off
constexpr KeyPair kKeyTable[] = {
    {0x01, SDL_SCANCODE_ESCAPE}, {0x02, SDL_SCANCODE_1}, {0x03, SDL_SCANCODE_2}, {0x04, SDL_SCANCODE_3},
    {0x05, SDL_SCANCODE_4}, {0x06, SDL_SCANCODE_5}, {0x07, SDL_SCANCODE_6}, {0x08, SDL_SCANCODE_7},
    {0x09, SDL_SCANCODE_8}, {0x0A, SDL_SCANCODE_9}, {0x0B, SDL_SCANCODE_0}, {0x0C, SDL_SCANCODE_MINUS},
    {0x0D, SDL_SCANCODE_EQUALS}, {0x0E, SDL_SCANCODE_BACKSPACE}, {0x0F, SDL_SCANCODE_TAB},
    {0x10, SDL_SCANCODE_Q}, {0x11, SDL_SCANCODE_W}, {0x12, SDL_SCANCODE_E}, {0x13, SDL_SCANCODE_R},
    {0x14, SDL_SCANCODE_T}, {0x15, SDL_SCANCODE_Y}, {0x16, SDL_SCANCODE_U}, {0x17, SDL_SCANCODE_I},
    {0x18, SDL_SCANCODE_O}, {0x19, SDL_SCANCODE_P}, {0x1A, SDL_SCANCODE_LEFTBRACKET},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET}, {0x1C, SDL_SCANCODE_RETURN}, {0x1D, SDL_SCANCODE_LCTRL},
    {0x1E, SDL_SCANCODE_A}, {0x1F, SDL_SCANCODE_S}, {0x20, SDL_SCANCODE_D}, {0x21, SDL_SCANCODE_F},
    {0x22, SDL_SCANCODE_G}, {0x23, SDL_SCANCODE_H}, {0x24, SDL_SCANCODE_J}, {0x25, SDL_SCANCODE_K},
    {0x26, SDL_SCANCODE_L}, {0x27, SDL_SCANCODE_SEMICOLON}, {0x28, SDL_SCANCODE_APOSTROPHE},
    {0x29, SDL_SCANCODE_GRAVE}, {0x2A, SDL_SCANCODE_LSHIFT}, {0x2B, SDL_SCANCODE_BACKSLASH},
    {0x2C, SDL_SCANCODE_Z}, {0x2D, SDL_SCANCODE_X}, {0x2E, SDL_SCANCODE_C}, {0x2F, SDL_SCANCODE_V},
    {0x30, SDL_SCANCODE_B}, {0x31, SDL_SCANCODE_N}, {0x32, SDL_SCANCODE_M}, {0x33, SDL_SCANCODE_COMMA},
    {0x34, SDL_SCANCODE_PERIOD}, {0x35, SDL_SCANCODE_SLASH}, {0x36, SDL_SCANCODE_RSHIFT},
    {0x37, SDL_SCANCODE_KP_MULTIPLY}, {0x38, SDL_SCANCODE_LALT}, {0x39, SDL_SCANCODE_SPACE},
    {0x3A, SDL_SCANCODE_CAPSLOCK}, {0x3B, SDL_SCANCODE_F1}, {0x3C, SDL_SCANCODE_F2}, {0x3D, SDL_SCANCODE_F3},
    {0x3E, SDL_SCANCODE_F4}, {0x3F, SDL_SCANCODE_F5}, {0x40, SDL_SCANCODE_F6}, {0x41, SDL_SCANCODE_F7},
    {0x42, SDL_SCANCODE_F8}, {0x43, SDL_SCANCODE_F9}, {0x44, SDL_SCANCODE_F10},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR}, {0x46, SDL_SCANCODE_SCROLLLOCK}, {0x47, SDL_SCANCODE_KP_7},
    {0x48, SDL_SCANCODE_KP_8}, {0x49, SDL_SCANCODE_KP_9}, {0x4A, SDL_SCANCODE_KP_MINUS},
    {0x4B, SDL_SCANCODE_KP_4}, {0x4C, SDL_SCANCODE_KP_5}, {0x4D, SDL_SCANCODE_KP_6},
    {0x4E, SDL_SCANCODE_KP_PLUS}, {0x4F, SDL_SCANCODE_KP_1}, {0x50, SDL_SCANCODE_KP_2},
    {0x51, SDL_SCANCODE_KP_3}, {0x52, SDL_SCANCODE_KP_0}, {0x53, SDL_SCANCODE_KP_PERIOD},
    {0x57, SDL_SCANCODE_F11}, {0x58, SDL_SCANCODE_F12}, {0x9C, SDL_SCANCODE_KP_ENTER},
    {0x9D, SDL_SCANCODE_RCTRL}, {0xB5, SDL_SCANCODE_KP_DIVIDE}, {0xB8, SDL_SCANCODE_RALT},
    {0xC5, SDL_SCANCODE_PAUSE}, {0xC7, SDL_SCANCODE_HOME}, {0xC8, SDL_SCANCODE_UP},
    {0xC9, SDL_SCANCODE_PAGEUP}, {0xCB, SDL_SCANCODE_LEFT}, {0xCD, SDL_SCANCODE_RIGHT},
    {0xCF, SDL_SCANCODE_END}, {0xD0, SDL_SCANCODE_DOWN}, {0xD1, SDL_SCANCODE_PAGEDOWN},
    {0xD2, SDL_SCANCODE_INSERT}, {0xD3, SDL_SCANCODE_DELETE},
};
// clang-format on

SDL_Scancode ToSdlScancode(int pc) {
    for (const auto& entry : kKeyTable)
        if (entry.pc == pc) return entry.sdl;
    return SDL_SCANCODE_UNKNOWN;
}

// SDL's button number to the bit of GetMouseButtons (0 left, 1 right, 2 middle).
int ButtonBit(int sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

// Mesa's software rasteriser is slower than SDL's own software renderer
// for our many small sprites.
bool IsSoftwareGl() {
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const char* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
    if (!name) return false;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software");
}

}  // namespace

bool NoScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// A program that never called PlatformEnd still closes in order.
SdlBackend::~SdlBackend() { PlatformEnd(); }

int SdlBackend::SetMainWindowTitle(const char* cp932Title) {
    PlatformImpl::SetMainWindowTitle(cp932Title);
    if (window) SDL_SetWindowTitle(window.get(), facade.System().Cp932ToUtf8(title).c_str());
    return 0;
}

int SdlBackend::WriteLog(const char* text) {
    if (!videoUp) return PlatformImpl::WriteLog(text);
    if (text) SDL_Log("%s", text);
    return 0;
}

int SdlBackend::PlatformInit() {
    if (videoUp) return 0;
    if (logFile) {
        static std::FILE* log = facade.GameFiles().OpenGameFile("zelm.log", "w");
        if (log)
            SDL_LogSetOutputFunction(
                [](void* f, int, SDL_LogPriority, const char* message) {
                    std::fprintf(static_cast<std::FILE*>(f), "%s\n", message);
                    std::fflush(static_cast<std::FILE*>(f));
                },
                log);
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_INFO);
    } else {
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    }
    for (const std::string& line : pendingLog) SDL_Log("%s", line.c_str());
    pendingLog.clear();
    if (offscreen) return StartOffscreen();
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "zelm: cannot open the game window, no display available (%s)\n", SDL_GetError());
        return -1;
    }
    // SDL falls back to its offscreen driver when there is no display; a
    // player would get an invisible game. Only a test asks for it by name.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (NoScreen() && !(requested && SDL_strcasecmp(requested, SDL_GetCurrentVideoDriver()) == 0)) {
        std::fprintf(stderr, "zelm: cannot open the game window: no display available (is DISPLAY set?)\n");
        SDL_Quit();
        return -1;
    }
    if (!OpenWindow()) {
        std::fprintf(stderr, "zelm: cannot open the game window (%s)\n", SDL_GetError());
        window.reset();
        SDL_Quit();
        return -1;
    }
    videoUp = true;
    quitRequested = false;
    active = true;
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    ShowCursor();
    OpenPads();
    if (TTF_Init() == 0) {
        ttfUp = true;
        OpenDefaultFont();
    } else {
        SDL_Log("fonts unavailable: %s", TTF_GetError());
    }
    if (!soundDeferred) OpenAudio();
    ClearScreen();
    return 0;
}

bool SdlBackend::OpenWindow() {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = kScreenWidth, h = kScreenHeight;
#ifdef __EMSCRIPTEN__
    // In a page the canvas is the 640 x 480 picture itself: the page scales it
    // to the tab, and the browser's fullscreen enlarges it.
    Uint32 flags = 0;
#else
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    WindowedSize(&w, &h);
#endif
    SDL_Rect desktop;
    if (!windowMode) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the desktop's size from the start: without a window
        // manager nobody would resize it, and SDL would draw for a size the
        // window does not have.
        if (SDL_GetDisplayBounds(0, &desktop) == 0) {
            x = desktop.x;
            y = desktop.y;
            w = desktop.w;
            h = desktop.h;
        }
    }
    window.reset(SDL_CreateWindow(facade.System().Cp932ToUtf8(title).c_str(), x, y, w, h, flags));
    if (!window) return false;
    SDL_SetWindowMinimumSize(window.get(), kScreenWidth / 2, kScreenHeight / 2);
    if (!iconPath.empty()) {
        SdlPtr<SDL_Surface> icon(LoadSurface(facade.GameFiles().NativePath(iconPath.c_str())));
        if (icon) SDL_SetWindowIcon(window.get(), icon.get());
    }
    const char* wanted = std::getenv("ZELM_RENDERER");
    bool software = wanted && std::strcmp(wanted, "software") == 0;
    if (!CreateRendererFor(software) && (software || !CreateRendererFor(true))) return false;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer.get(), &info) == 0) SDL_Log("renderer: %s", info.name);
    ApplyScaling();
    // After the renderer, which may have made the window again.
    WatchWindowLifecycle(window.get(), facade.System());
    return true;
}

bool SdlBackend::CreateRendererFor(bool software) {
    screen.reset();
    renderer.reset();
    // Without this hint SDL presents the software renderer's surface through an OpenGL
    // texture, which under Xvfb is llvmpipe again.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE;
    renderer.reset(SDL_CreateRenderer(window.get(), -1, flags));
    if (!renderer) return false;
    if (!software && IsSoftwareGl()) {
        SDL_Log("OpenGL is software-rendered here; using the software renderer");
        renderer.reset();
        return CreateRendererFor(true);
    }
    if (!CreateScreen()) {
        renderer.reset();
        return false;
    }
    return true;
}

// The 640 x 480 picture the game draws on, as the renderer's target.
bool SdlBackend::CreateScreen() {
    screen.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kScreenWidth,
                                   kScreenHeight));
    if (!screen) return false;
    SDL_SetTextureScaleMode(screen.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(screen.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer.get(), screen.get());
    return true;
}

int SdlBackend::PlatformEnd() {
    if (!videoUp) return 0;
    ClosePads();
    ReleaseAudio();
    ReleaseDrawing();
    screen.reset();
    renderer.reset();
    offscreenTarget.reset();
    window.reset();
    SDL_Quit();
    videoUp = false;
    return 0;
}

// The window's size in output pixels. The renderer's own answer is the size
// of its target while the game draws (the 640 x 480 picture), not the window's.
void SdlBackend::OutputSize(int* w, int* h) {
    if (window) {
        SDL_GetWindowSizeInPixels(window.get(), w, h);
    } else if (renderer) {
        SDL_Texture* target = SDL_GetRenderTarget(renderer.get());
        SDL_SetRenderTarget(renderer.get(), nullptr);
        SDL_GetRendererOutputSize(renderer.get(), w, h);
        SDL_SetRenderTarget(renderer.get(), target);
    }
}

// Where the 640 x 480 picture lands in the window: the largest whole-number
// scale that fits, centred; a window smaller than the picture shrinks it.
// A smoothed fullscreen takes the largest 4:3 size instead.
SDL_Rect SdlBackend::ViewportRect() {
    int w = kScreenWidth, h = kScreenHeight;
    OutputSize(&w, &h);
    SDL_Rect rect;
    int scale = SmoothPicture() ? 0 : std::min(w / kScreenWidth, h / kScreenHeight);
    if (scale >= 1) {
        rect.w = kScreenWidth * scale;
        rect.h = kScreenHeight * scale;
    } else if (w * kScreenHeight < h * kScreenWidth) {
        rect.w = w;
        rect.h = w * kScreenHeight / kScreenWidth;
    } else {
        rect.h = h;
        rect.w = h * kScreenWidth / kScreenHeight;
    }
    rect.x = (w - rect.w) / 2;
    rect.y = (h - rect.h) / 2;
    return rect;
}

int ToPcKey(SDL_Scancode sdl) {
    for (const auto& entry : kKeyTable)
        if (entry.sdl == sdl) return entry.pc;
    return 0;
}

void SdlBackend::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) active = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) active = false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quitRequested = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteWindowSize();
            break;
        case SDL_DROPFILE:
            if (dropEnabled && e.drop.file) dropped.push_back(e.drop.file);
            SDL_free(e.drop.file);
            break;
        case SDL_KEYDOWN: {
            // A key pressed for a new binding does nothing else; F11 keeps its job.
            if (!e.key.repeat && e.key.keysym.scancode != SDL_SCANCODE_F11 &&
                Captured(BoundInput::Key(ToPcKey(e.key.keysym.scancode)))) {
                keyPresses++;
                break;
            }
            // F11, Alt+Enter and the mute key belong to the window: the game never sees them.
            const bool option = HandleOptionKey(e.key);
            if (!e.key.repeat) {
                if (!option) keyLatch.Down(e.key.keysym.scancode);
                keyPresses++;
            }
            NavAction action;
            const bool modified = (e.key.keysym.mod & (KMOD_ALT | KMOD_CTRL | KMOD_GUI)) != 0;
            if (!option && !modified &&
                NavActionOfKey(bindings, ToPcKey(e.key.keysym.scancode), e.key.repeat != 0, &action))
                navQueue.Push(action);
            break;
        }
        case SDL_MOUSEMOTION:
            // A pointer the keyboard placed stays until the mouse really moves.
            if (virtualPointer && (e.motion.xrel != 0 || e.motion.yrel != 0)) DropVirtualPointer();
            break;
        case SDL_MOUSEBUTTONDOWN:
            clicked = true;
            if (virtualPointer) DropVirtualPointer();
            if (int bit = ButtonBit(e.button.button); bit >= 0) buttonLatch.Down(static_cast<size_t>(bit));
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            HandlePadEvent(e);
            break;
        default:
            break;
    }
}

int SdlBackend::ProcessMessage() {
    if (!videoUp) return -1;
    if (facade.System().QuitRequested()) quitRequested = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    pads.Tick(static_cast<uint32_t>(GetTickMs()), navQueue);
    std::vector<std::string> handedOver;
    if (facade.System().TakeRaiseRequest(&handedOver) && window) {
        if (SDL_GetWindowFlags(window.get()) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window.get());
        SDL_RaiseWindow(window.get());
    }
    for (const std::string& file : handedOver) AddDroppedFile(file.c_str());
    return quitRequested ? -1 : 0;
}

int SdlBackend::IsWindowActive() { return videoUp && active ? 1 : 0; }

int SdlBackend::IsKeyDown(int scanCode) {
    if (!videoUp) return 0;
    SDL_Scancode sdl = ToSdlScancode(scanCode);
    if (sdl == SDL_SCANCODE_UNKNOWN) return 0;
    return keyLatch.Read(sdl, SDL_GetKeyboardState(nullptr)[sdl] != 0) ? 1 : 0;
}

bool SdlBackend::AnyKeyDown() {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int i = 0; i < count; i++)
        if (state[i]) return true;
    return false;
}

// Offscreen there is no mouse: the position stays where the game had it.
int SdlBackend::GetMousePosition(int* x, int* y) {
    if (!videoUp || !window) return -1;
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    // Window points to output pixels (they differ on high-density screens),
    // then to the 640 x 480 picture.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    OutputSize(&ow, &oh);
    SDL_Rect view = ViewportRect();
    double px = ww > 0 ? mx * static_cast<double>(ow) / ww : mx;
    double py = wh > 0 ? my * static_cast<double>(oh) / wh : my;
    *x = static_cast<int>(SDL_floor((px - view.x) * kScreenWidth / view.w));
    *y = static_cast<int>(SDL_floor((py - view.y) * kScreenHeight / view.h));
    return 0;
}

int SdlBackend::GetMouseButtons() {
    if (!videoUp) return 0;
    Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    int bits = 0;
    for (int button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        int bit = ButtonBit(button);
        if (buttonLatch.Read(static_cast<size_t>(bit), (state & SDL_BUTTON(button)) != 0)) bits |= 1 << bit;
    }
    return bits;
}

int SdlBackend::GetTickMs() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tickStart);
    return static_cast<int>(static_cast<uint32_t>(ms.count()));  // wraps as SDL's 32-bit ticks did
}

// One sleep, to the moment the tick reads ms more than now: a frame's wait
// ends on its mark, not up to a millisecond after it, and an idle game wakes
// once a frame. Events wait in the queue meanwhile; the game reads them once
// a frame anyway.
int SdlBackend::WaitMilliseconds(int ms) {
    if (ProcessMessage() != 0) return -1;
    if (ms <= 0) return 0;
    const auto tick =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tickStart);
    std::this_thread::sleep_until(tickStart + tick + std::chrono::milliseconds(ms));
    return ProcessMessage() != 0 ? -1 : 0;
}

// All keys up, then a key pressed (a tap between two looks counts), then all up.
int SdlBackend::WaitAnyKey() {
    if (!videoUp) return -1;
    unsigned pressesBefore = 0;
    for (int phase = 0; phase < 3; phase++) {
        if (phase == 1) clicked = false;
        for (;;) {
            if (ProcessMessage() != 0) return -1;
            // A click dismisses as well as a key: a player may not think of the keyboard.
            // A click or a key can come and go within one pump, so its press counts as seen.
            bool down = AnyKeyDown() || SDL_GetMouseState(nullptr, nullptr) != 0;
            if (phase == 0 && !down) pressesBefore = keyPresses;
            if (phase == 1 ? down || clicked || keyPresses != pressesBefore : !down) break;
            SDL_Delay(5);
        }
    }
    return 0;
}

}  // namespace platform
