// The game's random numbers: MT19937 with the seeding routine of its 1998
// publication (two LCG steps a word). Replays store only the seed, so this
// must never change. Each run holds its own generator, so two games on two
// threads draw from two.
#pragma once

#include <cstdint>
#include <vector>

class Random {
public:
    int RandomInt(int max);  // 0..max inclusive
    int SeedRandom(int seed);
    // The generator's whole state (624 words, then the position), to tell two
    // runs apart in tests.
    std::vector<uint32_t> RandomState() const;
    uint32_t RandomRaw32();  // raw output, for the generator's own tests

private:
    static constexpr int kN = 624;
    static constexpr int kM = 397;
    void Seed(uint32_t seed);
    uint32_t Next();

    uint32_t state[kN] = {};
    int index = kN + 1;  // never seeded: the first draw seeds 4357
};
