// Inside the platform layer only: the keys and pad input that steer, the same
// for both backends. The player's bindings say what each key and button does;
// a pad's buttons count as keys too, and its d-pad and left stick point,
// repeated here while held (a pad has no repeat of its own).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/InputLatch.h"
#include "platform/Platform.h"

namespace platform {

// The action of a PC scan code; false for a key that does not steer. An
// auto-repeat steers only for the directions.
bool NavActionOfKey(const Bindings& bindings, int pcKey, bool repeat, NavAction* action);

class NavQueue {
public:
    void Push(NavAction action) {
        if (actions.size() < kMostKept) actions.push_back(action);
    }
    std::vector<NavAction> Take() {
        std::vector<NavAction> taken;
        taken.swap(actions);
        return taken;
    }
    void Clear() { actions.clear(); }

private:
    // Nobody takes them in a tool: they must not pile up.
    static constexpr size_t kMostKept = 32;
    std::vector<NavAction> actions;
};

constexpr int kStickPress = 16000;    // of 32767: past this the stick points
constexpr int kStickRelease = 10000;  // and back under this it lets go
constexpr uint32_t kPadRepeatDelayMs = 300;
constexpr uint32_t kPadRepeatMs = 100;

// Every pad by a number of the backend's choosing (SDL's instance id).
class PadInput {
public:
    // Presses reach the latches as a key's do; steering actions go to queue.
    void Button(int pad, PadButton button, bool down, uint32_t now, const Bindings& bindings, NavQueue& queue,
                KeyLatch& latch, PadLatch& buttonLatch);
    // The left stick's axes, -32768..32767 (y grows downwards).
    void Stick(int pad, int x, int y, uint32_t now, const Bindings& bindings, NavQueue& queue);
    void StickAxis(int pad, bool vertical, int value, uint32_t now, const Bindings& bindings, NavQueue& queue);
    void Remove(int pad);  // unplugged: what it held is let go
    void Clear() { pads.clear(); }
    // The repeats due by now.
    void Tick(uint32_t now, NavQueue& queue);
    bool HoldsKey(const Bindings& bindings, int pcKey) const;
    bool HoldsButton(PadButton button) const;

private:
    struct Pad {
        uint16_t buttons = 0;  // bit per PadButton
        int stickX = 0, stickY = 0;
        int stickDirection = -1;  // a NavAction, or -1
        int direction = -1;       // held: the d-pad's, else the stick's
        uint32_t nextRepeat = 0;
    };
    void Steer(Pad& pad, uint32_t now, const Bindings& bindings, NavQueue& queue);
    std::map<int, Pad> pads;
};

}  // namespace platform
