// The decoder for a sensor interface that sends its readings as an audio signal.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/numeric.h"
#include "ugen/filters/resonant.h"

namespace murvo {

/// A frame is a negative marker, one unused value, eight analog channels and a word of 16 digital ones.
/// The signal passes through unchanged.
class Teabox : public FilterBasic {
public:
    float tick(float in) {
        if (in < 0 || index_ == kValues) {
            // A word with its top bit set is negative, and was itself taken for a marker.
            if (previous_ < 0) values_[kWord] = previous_;
            index_ = 0;
        } else {
            values_[index_++] = kScale * in;
        }
        previous_ = in;
        return in;
    }

    /// A channel that does not exist reads as the nearest one.
    double analog(int which) const { return values_[kFirstAnalog + std::clamp(which, 0, 7)]; }

    /// 1 or 0.
    double digital(int which) const {
        const double sample = values_[kWord];
        const auto word = static_cast<uint16_t>(saturate(sample * (sample < 0 ? 32768 : 32768 / kScale)));
        return which < 16 && word >> std::max(which, 0) & 1;
    }

private:
    static constexpr int kValues = 10, kFirstAnalog = 1, kWord = 9;
    static constexpr double kScale = 8;

    std::array<double, kValues> values_{};  ///< In the order of the frame.
    int index_ = 0;
    float previous_ = 0;
};

}  // namespace murvo
