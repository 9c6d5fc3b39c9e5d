// SDL backend: the player's own keys for the window and the sound (F11 or
// Alt+Enter, M) and the options they change. The game never sees these keys
// as commands, so they are no part of its input or its replays.
#include <SDL.h>

#include <algorithm>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

constexpr int kSmallestWindowWidth = kScreenWidth / 2;
constexpr int kSmallestWindowHeight = kScreenHeight / 2;

}  // namespace

int SdlBackend::SetPlayerOptions(const PlayerOptions& o) {
    PlatformImpl::SetPlayerOptions(o);
    ApplyScaling();
    ApplyVolumes();
    return 0;
}

// Before the window opens, the mode it opens in; once it is open, a switch
// as F11 makes (the game's settings page asks for it).
int SdlBackend::ChangeWindowMode(int windowed) {
    const int wanted = windowed ? 1 : 0;
    if (!window) return PlatformImpl::ChangeWindowMode(wanted);
    if (wanted != windowMode) ToggleFullscreen();
    return wanted == windowMode ? 0 : -1;
}

// The window's size as the player left it; a window the player never had
// (fullscreen all along) keeps the size handed in.
PlayerOptions SdlBackend::GetPlayerOptions() { return options; }

// The largest whole-number scale whose window, with its frame, fits the desktop.
void SdlBackend::AutomaticWindowSize(int* w, int* h) {
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        while ((scale + 1) * kScreenWidth <= usable.w && (scale + 1) * kScreenHeight + 48 <= usable.h) scale++;
    }
    *w = kScreenWidth * scale;
    *h = kScreenHeight * scale;
}

// The remembered size when it fits the desktop, else the automatic one.
void SdlBackend::WindowedSize(int* w, int* h) {
    int ow = options.windowWidth, oh = options.windowHeight;
    SDL_Rect usable;
    bool fits = SDL_GetDisplayUsableBounds(0, &usable) != 0 || (ow <= usable.w && oh <= usable.h);
    if (ow >= kSmallestWindowWidth && oh >= kSmallestWindowHeight && fits) {
        *w = ow;
        *h = oh;
    } else {
        AutomaticWindowSize(w, h);
    }
}

// A window shows the picture at whole-number scales (sharp); fullscreen
// fills the screen at 4:3, smoothed, unless the player keeps it sharp.
bool SdlBackend::SmoothPicture() const { return !windowMode && !options.sharpFullscreen; }

void SdlBackend::ApplyScaling() {
    if (screen) SDL_SetTextureScaleMode(screen.get(), SmoothPicture() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// F11 and Alt+Enter switch whatever the bindings say; the rest as bound.
bool SdlBackend::HandleOptionKey(const SDL_KeyboardEvent& key) {
    if (key.repeat) return false;
    const Uint16 mod = key.keysym.mod;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool enter = key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER;
    const BoundInput input = BoundInput::Key(ToPcKey(key.keysym.scancode));
    const bool plain = !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI));
    if (key.keysym.scancode == SDL_SCANCODE_F11 || (alt && enter) ||
        (plain && bindings.Holds(Action::Fullscreen, input)))
        return HandleOption(Action::Fullscreen);
    if (plain && bindings.Holds(Action::Mute, input)) return HandleOption(Action::Mute);
    return false;
}

bool SdlBackend::HandleOption(Action action) {
    if (action == Action::Fullscreen) {
        ToggleFullscreen();
    } else if (action == Action::Mute) {
        options.muted = options.muted ? 0 : 1;
        ApplyVolumes();
    } else {
        return false;
    }
    if (optionsHandler) optionsHandler();
    return true;
}

// The desktop's own fullscreen, never a change of the monitor's mode. The
// window is given the desktop's size itself first, as when it is made
// fullscreen at start: without a window manager nobody else would resize it.
// Back in a window, it takes its remembered size again.
void SdlBackend::ToggleFullscreen() {
    if (!window) return;
    const bool toFullscreen = windowMode != 0;
    SDL_Rect desktop;
    if (toFullscreen && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window.get()), &desktop) == 0) {
        NoteWindowSize();
        SDL_SetWindowPosition(window.get(), desktop.x, desktop.y);
        SDL_SetWindowSize(window.get(), desktop.w, desktop.h);
    }
    if (SDL_SetWindowFullscreen(window.get(), toFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        SDL_Log("cannot switch fullscreen: %s", SDL_GetError());
        return;
    }
    windowMode = toFullscreen ? 0 : 1;
    if (!toFullscreen) {
        int w = 0, h = 0;
        WindowedSize(&w, &h);
        SDL_SetWindowSize(window.get(), w, h);
        SDL_SetWindowPosition(window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    ShowCursor();
    ApplyScaling();
}

// The system's cursor shows in a window, but not while steering holds the
// pointer: it would sit where the mouse was left, not where the game points.
// Fullscreen draws the game's own cursor instead.
void SdlBackend::ShowCursor() {
    if (window) SDL_ShowCursor(windowMode && !virtualPointer ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::SetVirtualPointer(int x, int y) {
    const bool was = virtualPointer;
    PlatformImpl::SetVirtualPointer(x, y);
    if (!was) ShowCursor();
}

void SdlBackend::DropVirtualPointer() {
    PlatformImpl::DropVirtualPointer();
    ShowCursor();
}

// Only a plain window's size is remembered, not a maximised or fullscreen one.
void SdlBackend::NoteWindowSize() {
    if (!window || !windowMode) return;
    if (SDL_GetWindowFlags(window.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    int w = 0, h = 0, autoW = 0, autoH = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    AutomaticWindowSize(&autoW, &autoH);
    // The automatic size is kept as 0, so it follows the desktop should that change.
    bool automatic = w == autoW && h == autoH;
    options.windowWidth = automatic ? 0 : std::max(w, kSmallestWindowWidth);
    options.windowHeight = automatic ? 0 : std::max(h, kSmallestWindowHeight);
}

}  // namespace platform
