/*
 * Picks a noise colour by name and computes the pink and the bitwise noises, one sample per call.
 * Pink keeps a running sum of its rows. The two bitwise noises alter one shared pattern, so a
 * switch between them carries on from the bits the other left.
 */
#include "ugen/basic/noise.h"

#include <bit>
#include <utility>

namespace murvo {

void CNoise::setMode(std::string_view name) {
    static constexpr std::pair<std::string_view, Mode> kModes[] = {
        {"white", Mode::kWhite}, {"pink", Mode::kPink},   {"flip", Mode::kFlip},
        {"xor", Mode::kXor},     {"brown", Mode::kBrown}, {"fbm", Mode::kFbm},
    };
    for (const auto& [known, mode] : kModes) {
        if (name == known) mode_ = mode;
    }
}

double CNoise::pink_tick() {
    const auto draw = [this](int32_t& row) {
        row_sum_ -= row;
        row = next_random();
        row_sum_ += row;
    };
    // Drawn on first use, so that a seed which is set after the declaration still decides the sound.
    if (!rows_drawn_) [[unlikely]] {
        for (int32_t& row : rows_) draw(row);
        rows_drawn_ = true;
    }
    // Trailing zeros choose the row: counts 1, 2, 3, 4 redraw rows 0, 1, 0, 2. A count wrapped to
    // 0 gives 32 and redraws none.
    if (const int due = std::countr_zero(counter_++); due < kDepth) draw(rows_[due]);

    constexpr double kScale = 2 / ((kDepth + 1.0) * kRandomMax);
    return static_cast<double>(row_sum_ + next_random()) * kScale - 1;
}

double CNoise::flip_tick() {
    // Scales a 31-bit draw to a bit from 0 to 30, sparing the sign; a draw of 2^30 picks bit 15.
    pattern_ ^= 1 << (int64_t{kBitCount} * next_random() >> 31);
    return bits_to_sample(pattern_);
}

double CNoise::xor_tick() {
    for (int bit = 0; bit < kBitCount; ++bit) pattern_ ^= int32_t{next_random() <= threshold_} << bit;
    return bits_to_sample(pattern_);
}

}  // namespace murvo
