#include "platform/Navigation.h"

#include <cstdlib>

namespace platform {

namespace {

bool IsDirection(NavAction action) {
    return action == NavAction::Up || action == NavAction::Down || action == NavAction::Left ||
           action == NavAction::Right;
}

int Bit(PadButton button) { return 1 << static_cast<int>(button); }

}  // namespace

bool NavActionOfKey(const Bindings& bindings, int pcKey, bool repeat, NavAction* action) {
    NavAction bound;
    if (!bindings.SteeringOf(BoundInput::Key(pcKey), &bound)) return false;
    if (repeat && !IsDirection(bound)) return false;
    *action = bound;
    return true;
}

void PadInput::Button(int pad, PadButton button, bool down, uint32_t now, const Bindings& bindings, NavQueue& queue,
                      KeyLatch& latch, PadLatch& buttonLatch) {
    Pad& p = pads[pad];
    const bool was = (p.buttons & Bit(button)) != 0;
    p.buttons = static_cast<uint16_t>(down ? p.buttons | Bit(button) : p.buttons & ~Bit(button));
    NavAction action;
    if (down && !was) {
        buttonLatch.Down(static_cast<size_t>(button));
        for (int key = 0; key < 256; ++key)
            if (bindings.PadCountsAsKey(button, key)) latch.Down(static_cast<size_t>(key));
        if (bindings.SteeringOf(BoundInput::Pad(button), &action) && !IsDirection(action)) queue.Push(action);
    }
    Steer(p, now, bindings, queue);
}

void PadInput::Stick(int pad, int x, int y, uint32_t now, const Bindings& bindings, NavQueue& queue) {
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
    Steer(p, now, bindings, queue);
}

void PadInput::StickAxis(int pad, bool vertical, int value, uint32_t now, const Bindings& bindings, NavQueue& queue) {
    const Pad& p = pads[pad];
    Stick(pad, vertical ? p.stickX : value, vertical ? value : p.stickY, now, bindings, queue);
}

void PadInput::Remove(int pad) { pads.erase(pad); }

// A new direction steers at once, then again after the delay and every
// repeat period while it is held. Of several buttons that point, the one
// bound to the first direction (up, down, left, right) wins.
void PadInput::Steer(Pad& p, uint32_t now, const Bindings& bindings, NavQueue& queue) {
    int direction = p.stickDirection;
    int best = -1;
    for (int b = 0; b < kPadButtonCount; ++b) {
        NavAction action;
        if (!(p.buttons & (1 << b)) || !bindings.SteeringOf(BoundInput::Pad(static_cast<PadButton>(b)), &action) ||
            !IsDirection(action))
            continue;
        if (best < 0 || static_cast<int>(action) < best) best = static_cast<int>(action);
    }
    if (best >= 0) direction = best;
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

bool PadInput::HoldsKey(const Bindings& bindings, int pcKey) const {
    for (const auto& [id, p] : pads)
        for (int b = 0; b < kPadButtonCount; ++b)
            if ((p.buttons & (1 << b)) && bindings.PadCountsAsKey(static_cast<PadButton>(b), pcKey)) return true;
    return false;
}

bool PadInput::HoldsButton(PadButton button) const {
    for (const auto& [id, p] : pads)
        if (p.buttons & Bit(button)) return true;
    return false;
}

}  // namespace platform
