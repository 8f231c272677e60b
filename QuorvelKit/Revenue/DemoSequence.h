#pragma once
// The fixed-seed pseudo-random sequence behind all demo content: a 64-bit
// linear congruential generator, so the same seed always gives the same
// content on every machine.
#include <cstdint>

namespace QuorvelKit {

struct DemoSequence {
    std::uint64_t state;

    explicit constexpr DemoSequence(std::uint64_t seed) : state(seed) {}

    // Advances the state one step (wrapping modulo 2^64) and gives its top
    // 31 bits: 0 ... 2^31 − 1.
    constexpr std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
    // A real number in [0, 1) from one draw: (r mod 10000) / 10000.
    constexpr double unit() { return static_cast<double>(next() % 10000) / 10000.0; }
};

} // namespace QuorvelKit
