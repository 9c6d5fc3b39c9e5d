// SDL backend: the question before the game's window opens. It is a small
// window of our own, drawn with the game's font: a desktop's own message box
// may draw with fonts that have no Japanese, and need not take the keyboard.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {

// Sizes at scale 1; the window takes the scale the game's window would.
constexpr int kTextSize = 18;
constexpr int kMinWidth = 380;
constexpr int kHeight = 150;
constexpr int kSideMargin = 30;
constexpr int kTextMiddle = 50;
constexpr int kButtonTop = 88;
constexpr int kButtonWidth = 124;
constexpr int kButtonHeight = 38;
constexpr int kButtonGap = 28;

struct Rgb {
    Uint8 r, g, b;
};
// The title's dusk and the menu buttons' cream and orange.
constexpr Rgb kSkyTop = {66, 44, 98};
constexpr Rgb kSkyBottom = {40, 26, 60};
constexpr Rgb kFrame = {214, 170, 110};
constexpr Rgb kText = {253, 244, 228};
constexpr Rgb kCream = {250, 238, 216};
constexpr Rgb kCreamEdge = {106, 58, 20};
constexpr Rgb kCreamLabel = {90, 42, 16};
constexpr Rgb kOrange = {255, 172, 58};
constexpr Rgb kOrangeEdge = {122, 42, 0};
constexpr Rgb kGlow = {255, 236, 150};
constexpr Rgb kOrangeLabel = {255, 255, 255};

SDL_Rect Grown(const SDL_Rect& r, int by) { return SDL_Rect{r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

// A filled rectangle with round corners, a line per row.
void FillRounded(SDL_Renderer* renderer, const SDL_Rect& box, int radius, Rgb c) {
    radius = std::clamp(radius, 0, std::min(box.w, box.h) / 2);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, 255);
    for (int y = 0; y < box.h; ++y) {
        const int fromEdge = std::min(y, box.h - 1 - y);
        int inset = 0;
        if (fromEdge < radius) {
            const double d = radius - fromEdge - 0.5;
            inset = radius - static_cast<int>(std::lround(std::sqrt(radius * radius - d * d)));
        }
        SDL_RenderDrawLine(renderer, box.x + inset, box.y + y, box.x + box.w - 1 - inset, box.y + y);
    }
}

class Question {
public:
    Question(int scale, const std::string& text, const std::string& yes, const std::string& no, int yesFocused)
        : scale(scale), text(text), labels{yes, no}, focus(yesFocused ? 0 : 1) {}

    bool Open(const std::string& caption, const std::string& fontFile) {
        if (fontFile.empty()) return false;
        font.reset(TTF_OpenFont(fontFile.c_str(), kTextSize * scale));
        edge.reset(TTF_OpenFont(fontFile.c_str(), kTextSize * scale));
        if (!font || !edge) return false;
        TTF_SetFontHinting(font.get(), TTF_HINTING_LIGHT);
        TTF_SetFontHinting(edge.get(), TTF_HINTING_LIGHT);
        TTF_SetFontOutline(edge.get(), 2 * scale);
        int textWidth = 0, textHeight = 0;
        TTF_SizeUTF8(font.get(), text.c_str(), &textWidth, &textHeight);
        width = std::max({kMinWidth * scale, textWidth + 2 * kSideMargin * scale,
                          (2 * kButtonWidth + kButtonGap + 2 * kSideMargin) * scale});
        height = kHeight * scale;
        const int buttonsWidth = (2 * kButtonWidth + kButtonGap) * scale;
        for (int i = 0; i < 2; ++i)
            buttons[i] = SDL_Rect{(width - buttonsWidth) / 2 + i * (kButtonWidth + kButtonGap) * scale,
                                  kButtonTop * scale, kButtonWidth * scale, kButtonHeight * scale};
        window.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_SHOWN));
        if (!window) return false;
        // A small window: SDL's own renderer draws it on any desktop, without OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
        return renderer != nullptr;
    }

    SDL_Window* Window() const { return window.get(); }

    // 1 Yes, 0 No: Enter or Space takes the focused button, Escape and closing the window No.
    int Answer() {
        bool dirty = true;
        int pressedOn = -1;  // the button the mouse went down on
        bool given = false;  // the keyboard asked for
        for (;;) {
            if (dirty) Draw();
            dirty = false;
            // Polled, not waited for: a wait names this window for SDL's
            // wake-up message, which X refuses once the window is gone, and
            // Xlib then ends the game.
            SDL_Event e;
            if (!SDL_PollEvent(&e)) {
                SDL_Delay(10);
                continue;
            }
            switch (e.type) {
                case SDL_QUIT:
                    return 0;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) return 0;
                    // Shown on the screen now: it can take the keyboard (a window
                    // manager's own rules aside, it would otherwise stay with the terminal).
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED && !given) {
                        SDL_RaiseWindow(window.get());
                        SDL_SetWindowInputFocus(window.get());
                        given = true;
                    }
                    dirty = true;
                    break;
                case SDL_KEYDOWN:
                    switch (e.key.keysym.scancode) {
                        case SDL_SCANCODE_LEFT:
                        case SDL_SCANCODE_RIGHT:
                        case SDL_SCANCODE_UP:
                        case SDL_SCANCODE_DOWN:
                        case SDL_SCANCODE_TAB:
                            focus = 1 - focus;
                            dirty = true;
                            break;
                        case SDL_SCANCODE_RETURN:
                        case SDL_SCANCODE_KP_ENTER:
                        case SDL_SCANCODE_SPACE:
                            if (!e.key.repeat) return focus == 0 ? 1 : 0;
                            break;
                        case SDL_SCANCODE_ESCAPE:
                            return 0;
                        default:
                            break;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (const int over = ButtonAt(e.motion.x, e.motion.y); over >= 0 && over != focus) {
                        focus = over;
                        dirty = true;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT) pressedOn = ButtonAt(e.button.x, e.button.y);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && pressedOn >= 0 &&
                        ButtonAt(e.button.x, e.button.y) == pressedOn)
                        return pressedOn == 0 ? 1 : 0;
                    pressedOn = -1;
                    break;
                default:
                    break;
            }
        }
    }

private:
    int ButtonAt(int x, int y) const {
        const SDL_Point p{x, y};
        for (int i = 0; i < 2; ++i)
            if (SDL_PointInRect(&p, &buttons[i])) return i;
        return -1;
    }

    void DrawText(const std::string& line, int middleX, int middleY, Rgb c, bool edged = false) {
        // The edge first, then the face over it, both centred where they are asked.
        for (TTF_Font* face : {edged ? edge.get() : nullptr, font.get()}) {
            if (!face) continue;
            const Rgb colour = face == font.get() ? c : kOrangeEdge;
            SdlPtr<SDL_Surface> surface(
                TTF_RenderUTF8_Blended(face, line.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255}));
            if (!surface) return;
            SdlPtr<SDL_Texture> texture(SDL_CreateTextureFromSurface(renderer.get(), surface.get()));
            if (!texture) return;
            const SDL_Rect at{middleX - surface->w / 2, middleY - surface->h / 2, surface->w, surface->h};
            SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &at);
        }
    }

    void Draw() {
        SDL_Renderer* r = renderer.get();
        for (int y = 0; y < height; ++y) {
            const double t = static_cast<double>(y) / std::max(1, height - 1);
            auto mix = [t](Uint8 a, Uint8 b) { return static_cast<Uint8>(std::lround(a + (b - a) * t)); };
            SDL_SetRenderDrawColor(r, mix(kSkyTop.r, kSkyBottom.r), mix(kSkyTop.g, kSkyBottom.g),
                                   mix(kSkyTop.b, kSkyBottom.b), 255);
            SDL_RenderDrawLine(r, 0, y, width - 1, y);
        }
        SDL_SetRenderDrawColor(r, kFrame.r, kFrame.g, kFrame.b, 255);
        for (int i = 0; i < scale; ++i) {
            const SDL_Rect frame{5 * scale + i, 5 * scale + i, width - 2 * (5 * scale + i),
                                 height - 2 * (5 * scale + i)};
            SDL_RenderDrawRect(r, &frame);
        }
        DrawText(text, width / 2, kTextMiddle * scale, kText);
        for (int i = 0; i < 2; ++i) {
            const bool on = i == focus;
            const SDL_Rect& box = buttons[i];
            const int radius = box.h / 2;
            if (on) FillRounded(r, Grown(box, 3 * scale), radius + 3 * scale, kGlow);
            FillRounded(r, box, radius, on ? kOrangeEdge : kCreamEdge);
            FillRounded(r, Grown(box, -2 * scale), radius - 2 * scale, on ? kOrange : kCream);
            DrawText(labels[i], box.x + box.w / 2, box.y + box.h / 2, on ? kOrangeLabel : kCreamLabel, on);
        }
        SDL_RenderPresent(r);
    }

    const int scale;
    const std::string text;
    const std::string labels[2];  // Yes, No
    int focus;                    // 0 Yes, 1 No
    int width = 0, height = 0;
    SDL_Rect buttons[2]{};
    SdlPtr<TTF_Font> font;
    SdlPtr<TTF_Font> edge;  // the same face, outlined
    // The renderer goes before its window.
    SdlPtr<SDL_Window> window;
    SdlPtr<SDL_Renderer> renderer;
};

}  // namespace

// Its own start and end of SDL's video and fonts: the game's window is opened
// afresh by PlatformInit. No display (or any failure) counts as No, so the
// game falls back to a window.
int SdlBackend::AskYesNo(const char* cp932Text, const char* cp932Caption, const char* cp932Yes, const char* cp932No) {
    if (facade.System().QuitRequested() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    int answer = 0;
    if (!NoScreen() && TTF_Init() == 0) {
        int w = kScreenWidth, h = kScreenHeight;
        AutomaticWindowSize(&w, &h);
        {
            OsServices& os = facade.System();
            Question question(std::max(1, w / kScreenWidth), os.Cp932ToUtf8(cp932Text), os.Cp932ToUtf8(cp932Yes),
                              os.Cp932ToUtf8(cp932No), yesNoDefault);
            os.SetQuestionOpen(true);
            const std::string fontFile = GameFontFile(os, facade.GameLanguage().Code());
            if (question.Open(os.Cp932ToUtf8(cp932Caption), fontFile)) {
                WatchWindowLifecycle(question.Window(), os);
                if (!os.QuitRequested()) answer = question.Answer();
            }
            os.SetQuestionOpen(false);
        }
        TTF_Quit();
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return answer;
}

}  // namespace platform
