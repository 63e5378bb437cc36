// Noise, white and coloured.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/numeric.h"
#include "base/random.h"

namespace murvo {

/// Maps a pattern of 31 bits onto -1 to 1.
inline double bits_to_sample(int32_t bits) {
    return static_cast<float>(bits) * (2.0 / kRandomMax) - 1;
}

struct Noise {
    static double tick() { return bits_to_sample(next_random()); }
};

/// Noise of a colour that is chosen by name.
class CNoise {
public:
    double tick() {
        switch (mode_) {
        case Mode::kWhite: return Noise::tick();
        case Mode::kPink: return pink_tick();
        case Mode::kFlip: return flip_tick();
        case Mode::kXor: return xor_tick();
        case Mode::kBrown:
        case Mode::kFbm: break;  // These two have a name but no sound.
        }
        return 0;
    }

    /// An unknown name changes nothing.
    void setMode(std::string_view name);
    /// How likely "xor" is to flip each bit.
    void setFlipProbability(double probability) { threshold_ = saturate(kRandomMax * probability); }

private:
    enum class Mode { kWhite, kPink, kBrown, kFbm, kFlip, kXor };
    static constexpr int kDepth = 24;
    static constexpr int kBitCount = 31;

    double pink_tick();
    double flip_tick();
    double xor_tick();

    Mode mode_ = Mode::kPink;

    // Pink noise is a sum of random rows, each of which is drawn anew half as often as the one before.
    std::array<int32_t, kDepth> rows_{};
    bool rows_drawn_ = false;
    int64_t row_sum_ = 0;
    uint32_t counter_ = 1;

    int32_t pattern_ = 0;
    int32_t threshold_ = 0x3FFFFFF;
};

}  // namespace murvo
