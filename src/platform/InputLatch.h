// Inside the platform layer only: presses latched between input samples, the
// same for both backends. A sample ends at every PresentFrame, so it is one
// frame of the game. A press that no read saw held before its sample ended
// counts as down through the next sample, even if it is up again by then:
// a tap shorter than a frame (a touchpad's tap-to-click, a quick key) is one
// press of one frame instead of none. A press some read saw held needs no
// latch and is reported exactly as before.
#pragma once

#include <bitset>
#include <cstddef>

namespace platform {

template <size_t N>
class PressLatch {
public:
    // The input went down (not a key repeat).
    void Down(size_t id) {
        if (id < N) unseen.set(id);
    }
    // What a read of the input reports: held now, or latched for this sample.
    bool Read(size_t id, bool held) {
        if (id >= N) return held;
        if (held) unseen.reset(id);
        return held || latched.test(id);
    }
    // The end of a sample: presses no read saw are latched for the next one.
    void EndSample() {
        latched = unseen;
        unseen.reset();
    }
    void Clear() {
        unseen.reset();
        latched.reset();
    }

private:
    std::bitset<N> unseen;   // went down during this sample, not yet read held
    std::bitset<N> latched;  // went down during the last sample, never read held
};

// Keys by scan code (the SDL backend: SDL's scancodes; headless: PC codes).
using KeyLatch = PressLatch<512>;
// Pad buttons by PadButton, held on any pad.
using PadLatch = PressLatch<16>;
// Mouse buttons by bit: 0 left, 1 right, 2 middle.
using ButtonLatch = PressLatch<8>;

}  // namespace platform
