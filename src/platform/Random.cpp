// MT19937 with the seeding routine of its 1998 publication (two LCG steps a
// word). Replays store only the seed, so this must never change.
#include "platform/Random.h"

void Random::Seed(uint32_t seed) {
    for (int i = 0; i < kN; i++) {
        state[i] = seed & 0xffff0000u;
        seed = 69069u * seed + 1u;
        state[i] |= (seed & 0xffff0000u) >> 16;
        seed = 69069u * seed + 1u;
    }
    // Marks the block as used up, so the next draw renews all 624 words before it returns one.
    index = kN;
}

uint32_t Random::Next() {
    static const uint32_t mag01[2] = {0u, 0x9908b0dfu};
    if (index >= kN) {
        // Still 625 only if Seed has not run; Seed leaves 624, and the renewal below follows in
        // the same call.
        if (index == kN + 1) Seed(4357u);
        int k = 0;
        for (; k < kN - kM; k++) {
            uint32_t y = (state[k] & 0x80000000u) | (state[k + 1] & 0x7fffffffu);
            state[k] = state[k + kM] ^ (y >> 1) ^ mag01[y & 1u];
        }
        for (; k < kN - 1; k++) {
            uint32_t y = (state[k] & 0x80000000u) | (state[k + 1] & 0x7fffffffu);
            // kM - kN is -227, so k = 227 reads state[0], already renewed in this pass; the loops
            // must keep this order.
            state[k] = state[k + (kM - kN)] ^ (y >> 1) ^ mag01[y & 1u];
        }
        uint32_t y = (state[kN - 1] & 0x80000000u) | (state[0] & 0x7fffffffu);
        state[kN - 1] = state[kM - 1] ^ (y >> 1) ^ mag01[y & 1u];
        index = 0;
    }
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

int Random::RandomInt(int max) {
    // The high word of draw times max + 1 lies in 0..max: with max 9, a draw of 0x80000000 gives
    // 5. A max of 0 gives 0 but still uses up a draw.
    uint64_t product = static_cast<uint64_t>(Next()) * static_cast<uint64_t>(static_cast<uint32_t>(max) + 1u);
    return static_cast<int>(product >> 32);
}

int Random::SeedRandom(int seed) {
    Seed(static_cast<uint32_t>(seed));
    return 0;
}

uint32_t Random::RandomRaw32() { return Next(); }

std::vector<uint32_t> Random::RandomState() const {
    std::vector<uint32_t> words(state, state + kN);
    words.push_back(static_cast<uint32_t>(index));
    return words;
}
