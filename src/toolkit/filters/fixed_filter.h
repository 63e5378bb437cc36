// What the filters of fixed order share. Each unrolls its own difference equation over scalar state, with
// b the feed-forward and a the feedback coefficients, and a0 = 1.
#pragma once

#include "base/numeric.h"
#include "toolkit/zil.h"

namespace murvo::zil {

class FixedFilter {
public:
    /// The gain scales the input before it enters the history.
    void setGain(double gain) { gain_ = gain; }
    double getGain() const { return gain_; }
    double lastOut() const { return lastOutput_; }

protected:
    double gain_ = 1.0;
    double lastOutput_ = 0.0;
};

/// The middle coefficient of 1 + c z^-1 + radius^2 z^-2, whose two roots lie at `frequency` Hz.
inline double root_pair_coefficient(double frequency, double radius) {
    return radius * -2.0 * std::cos(frequency * kTwoPi / Zil::srate);
}

}  // namespace murvo::zil
