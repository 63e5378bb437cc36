// The feedback of a plucked string. A high note goes round its loop more often, so it needs a gain closer
// to 1 to ring as long as a low one.
#pragma once

#include <algorithm>
#include <cmath>

#include "toolkit/zil.h"

namespace murvo::zil {

inline constexpr double kHighestLoopGain = 0.99999;

/// The gain for a note, before any ceiling.
inline double loop_gain_at(double frequency, double baseGain) {
    return std::isnan(frequency) ? baseGain : baseGain + frequency * 0.000005;
}

inline double capped_loop_gain_at(double frequency, double baseGain) {
    return std::min(loop_gain_at(frequency, baseGain), kHighestLoopGain);
}

/// The base gain for a damping controller's position.
inline double base_loop_gain(double position) {
    return 0.97 + 0.03 * position;
}

/// The gain of a single string after a note-off of this amplitude.
inline double released_loop_gain(double amplitude) {
    const double gain = 1.0 - amplitude;
    if (gain >= 0 && gain <= 1) return gain;
    warn("Plucked: noteOff amplitude %s!", gain < 0 ? "greater than 1.0" : "less than or zero");
    return gain < 0 ? 0.0 : kHighestLoopGain;
}

}  // namespace murvo::zil
