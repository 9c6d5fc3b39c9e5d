#include "objects/Sprite.h"

#include <cmath>

#include "core/InputState.h"
#include "core/RunState.h"
#include "platform/Platform.h"

int Sprite::Update() { return 1; }

void Sprite::Render(Canvas& /*canvas*/) const {}

// An object without an image (-1) measures 0 x 0: GetImageSize leaves the
// sizes at 0 for a bad handle.
int Sprite::GetWidth() {
    int w = 0;
    int h = 0;
    if (run->platform->GetImageSize(image, &w, &h) == -1) return 0;
    return w;
}

int Sprite::GetHeight() {
    int w = 0;
    int h = 0;
    if (run->platform->GetImageSize(image, &w, &h) == -1) return 0;
    return h;
}

// Arrival flags come from the motion at the moment of the call: an axis at
// rest now counts as arrived even if the owner starts it moving afterwards.
int Sprite::SetTarget(double tx, double ty) {
    targetX = tx;
    targetY = ty;
    arrivedX = (vx == 0 && ax == 0) ? 1 : 0;
    arrivedY = (vy == 0 && ay == 0) ? 1 : 0;
    seeking = 1;
    return 1;
}

int Sprite::CheckMouse() {
    const double mx = run->input->mouseX;
    const double my = run->input->mouseY;
    // Short-circuit order matters: width and height are asked only when needed.
    const bool inside = mx >= x && x + GetWidth() >= mx && my >= y && y + GetHeight() >= my;
    if (inside) {
        hovered = 1;
        if (run->input->leftPressed) {
            pressed = 1;
            OnClick();
        } else {
            pressed = 0;
        }
    } else {
        hovered = 0;
        pressed = 0;
    }
    if (IsInteractive() == 0) {
        hovered = 0;
        pressed = 0;
    }
    return 1;
}

int Sprite::IsInteractive() { return 1; }

int Sprite::Move() {
    delay--;
    if (lifeFrozen == 0) life--;
    if (delay > 0) return 1;

    // Position first, with the velocity of the previous frame.
    x += vx;
    y += vy;
    vx += ax;
    vy += ay;

    if (seeking == 0) return 1;

    if (arrivedX == 0) {
        const double s = vx < 0 ? -1.0 : 1.0;
        if (s * targetX < s * x) {
            x = targetX;
            vx = 0;
            ax = 0;
            arrivedX = 1;
        }
    }
    // The floor ignores the direction of travel: anything below it bounces.
    if (arrivedY == 0) {
        if (targetY < y) {
            y = targetY - (y - targetY) / 2;
            vy = -vy * 0.5;
            if (std::fabs(vy) < 4) {
                vy = 0;
                ay = 0;
                y = targetY;
                arrivedY = 1;
            }
        }
    }
    if (arrivedX == 1 && arrivedY == 1) seeking = 0;
    return 1;
}

int Sprite::OnClick() { return 1; }
