#include "platform/Navigation.h"

#include <cstdlib>

namespace platform {

namespace {

bool IsDirection(NavAction action) {
    return action == NavAction::Up || action == NavAction::Down || action == NavAction::Left ||
           action == NavAction::Right;
}

constexpr int kPadButtons = 8;

// The d-pad's buttons in the order they win when several are held.
constexpr PadButton kPadDirections[4] = {PadButton::Up, PadButton::Down, PadButton::Left, PadButton::Right};

int Bit(PadButton button) { return 1 << static_cast<int>(button); }

}  // namespace

bool NavActionOfKey(int pcKey, bool repeat, NavAction* action) {
    // clang-format off
    static const struct {
        int key;
        NavAction action;
    } kTable[] = {
        {0xC8, NavAction::Up},       {0x11, NavAction::Up},        // Up, W
        {0xD0, NavAction::Down},     {0x1F, NavAction::Down},      // Down, S
        {0xCB, NavAction::Left},     {0x1E, NavAction::Left},      // Left, A
        {0xCD, NavAction::Right},    {0x20, NavAction::Right},     // Right, D
        {0x2C, NavAction::TurnLeft}, {0x24, NavAction::TurnLeft},  // Z, J
        {0x2D, NavAction::TurnRight}, {0x25, NavAction::TurnRight},  // X, K
        {0x1C, NavAction::Confirm},  {0x9C, NavAction::Confirm},   // Enter, keypad Enter
        {0x39, NavAction::Confirm},                                 // Space
    };
    // clang-format on
    for (const auto& entry : kTable) {
        if (entry.key != pcKey) continue;
        if (repeat && !IsDirection(entry.action)) return false;
        *action = entry.action;
        return true;
    }
    return false;
}

int KeyOfPadButton(PadButton button) {
    switch (button) {
        case PadButton::A:
            return 0x2C;  // Z
        case PadButton::B:
            return 0x2D;  // X
        case PadButton::Back:
            return 0x13;  // R
        case PadButton::Start:
            return 0x19;  // P
        case PadButton::Up:
            return 0xC8;
        case PadButton::Down:
            return 0xD0;
        case PadButton::Left:
            return 0xCB;
        case PadButton::Right:
            return 0xCD;
    }
    return 0;
}

void PadInput::Button(int pad, PadButton button, bool down, uint32_t now, NavQueue& queue, KeyLatch& latch) {
    Pad& p = pads[pad];
    const bool was = (p.buttons & Bit(button)) != 0;
    p.buttons = static_cast<uint8_t>(down ? p.buttons | Bit(button) : p.buttons & ~Bit(button));
    const int key = KeyOfPadButton(button);
    NavAction action;
    if (down && !was) {
        latch.Down(static_cast<size_t>(key));
        if (NavActionOfKey(key, false, &action) && !IsDirection(action)) queue.Push(action);
    }
    Steer(p, now, queue);
}

void PadInput::Stick(int pad, int x, int y, uint32_t now, NavQueue& queue) {
    Pad& p = pads[pad];
    p.stickX = x;
    p.stickY = y;
    // Past the press mark to point, back under the release mark to let go:
    // a stick resting near the edge of the dead zone does not flicker.
    const int ax = std::abs(x), ay = std::abs(y);
    const int mark = p.stickDirection >= 0 ? kStickRelease : kStickPress;
    int direction = -1;
    if (ax >= mark || ay >= mark) {
        direction = static_cast<int>(ax >= ay ? (x < 0 ? NavAction::Left : NavAction::Right)
                                              : (y < 0 ? NavAction::Up : NavAction::Down));
    }
    p.stickDirection = direction;
    Steer(p, now, queue);
}

void PadInput::StickAxis(int pad, bool vertical, int value, uint32_t now, NavQueue& queue) {
    const Pad& p = pads[pad];
    Stick(pad, vertical ? p.stickX : value, vertical ? value : p.stickY, now, queue);
}

void PadInput::Remove(int pad) { pads.erase(pad); }

// A new direction steers at once, then again after the delay and every
// repeat period while it is held.
void PadInput::Steer(Pad& p, uint32_t now, NavQueue& queue) {
    int direction = p.stickDirection;
    for (PadButton button : kPadDirections) {
        NavAction action;
        if ((p.buttons & Bit(button)) && NavActionOfKey(KeyOfPadButton(button), false, &action)) {
            direction = static_cast<int>(action);
            break;
        }
    }
    if (direction == p.direction) return;
    p.direction = direction;
    if (direction < 0) return;
    queue.Push(static_cast<NavAction>(direction));
    p.nextRepeat = now + kPadRepeatDelayMs;
}

void PadInput::Tick(uint32_t now, NavQueue& queue) {
    for (auto& [id, p] : pads) {
        if (p.direction < 0 || static_cast<int32_t>(now - p.nextRepeat) < 0) continue;
        queue.Push(static_cast<NavAction>(p.direction));
        p.nextRepeat = now + kPadRepeatMs;  // after a stall, one repeat, not a burst
    }
}

bool PadInput::HoldsKey(int pcKey) const {
    for (const auto& [id, p] : pads)
        for (int b = 0; b < kPadButtons; ++b)
            if ((p.buttons & (1 << b)) && KeyOfPadButton(static_cast<PadButton>(b)) == pcKey) return true;
    return false;
}

}  // namespace platform
