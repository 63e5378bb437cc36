// The engine's one random generator. It belongs to the audio thread.
#pragma once

#include <cstdint>

namespace murvo {

inline constexpr int32_t kRandomMax = 2147483647;

inline uint64_t g_random_state = 1;

inline void seed_random(uint64_t seed) {
    g_random_state = seed;
}

/// A uniform integer from 0 to `kRandomMax`: the top bits of a scrambled counter (SplitMix64).
inline int32_t next_random() {
    uint64_t bits = g_random_state += 0x9E3779B97F4A7C15;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
    return static_cast<int32_t>(bits >> 33);
}

/// A uniform integer from 0 up to `count`, which is positive. Draws that would favour some are rejected.
inline int32_t irand_exclusive(int32_t count) {
    const int32_t draws_for_each = kRandomMax / count;
    for (;;) {
        const int32_t choice = next_random() / draws_for_each;
        if (choice < count) return choice;
    }
}

}  // namespace murvo
