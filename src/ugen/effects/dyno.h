// A dynamics processor: limiter, compressor, gate, expander and ducker.
#pragma once

#include <algorithm>
#include <cmath>

#include "base/numeric.h"

namespace murvo {

/// An envelope follower and a gain law. The level comes out as thresh * (level / thresh) ^ slope, with one
/// slope above the threshold and another below it. Times are in samples.
class Dyno {
public:
    Dyno() { limit(); }

    float tick(float in) {
        if (!external_side_input_) side_input_ = std::fabs(in);
        const double rise = std::max(0.0, side_input_ - envelope_) * attack_coef_;
        envelope_ = flush_tiny((1 - release_coef_) * envelope_ + rise);

        const double slope = envelope_ > thresh_ ? slope_above_ : slope_below_;
        if (slope == 1) return in;
        // Single precision is all that the sample keeps, and takes half the time.
        return in * std::pow(static_cast<float>(envelope_ / thresh_), static_cast<float>(slope - 1));
    }

    // clang-format off
    //                       above  below  thresh  attack  release  side input
    void limit()    { apply({0.1,   1,     0.5,     5,      300,    false}); }
    void compress() { apply({0.5,   1,     0.5,     5,      500,    false}); }
    void gate()     { apply({1,     1e8,   0.1,    11,      100,    false}); }
    void expand()   { apply({2,     1,     0.5,    20,      400,    false}); }
    void duck()     { apply({0.5,   1,     0.1,    10,     1000,    true}); }
    // clang-format on

    void setThresh(double level) { thresh_ = level; }
    double thresh() const { return thresh_; }
    void setAttackTime(double time) { attack_coef_ = coefficient_of(time); }
    double attackTime() const { return time_of(attack_coef_); }
    void setReleaseTime(double time) { release_coef_ = coefficient_of(time); }
    double releaseTime() const { return time_of(release_coef_); }
    void setRatio(double ratio) {
        slope_above_ = 1 / ratio;
        slope_below_ = 1;
    }
    double getRatio() const { return slope_below_ / slope_above_; }
    void setSlopeBelow(double slope) { slope_below_ = slope; }
    double slopeBelow() const { return slope_below_; }
    void setSlopeAbove(double slope) { slope_above_ = slope; }
    double slopeAbove() const { return slope_above_; }
    void setSideInput(double level) { side_input_ = level; }
    double sideInput() const { return side_input_; }
    /// When set, the envelope follows `sideInput` and not the input.
    void setExternalSideInput(int flag) { external_side_input_ = flag; }
    int externalSideInput() const { return external_side_input_; }

private:
    struct Preset {
        double slope_above, slope_below, thresh, attack_ms, release_ms;
        bool external_side_input;
    };

    /// The presets count this many samples to a millisecond, whatever the sample rate.
    static constexpr double kSamplesPerMs = 44.1;
    /// A one-pole filter takes this many time constants from 10 % to 90 % of a step.
    static constexpr double kRiseTime = 2.2;

    static double coefficient_of(double time) { return 1 - std::exp(-kRiseTime / time); }
    static double time_of(double coefficient) { return -kRiseTime / std::log(1 - coefficient); }

    void apply(const Preset& preset) {
        slope_above_ = preset.slope_above;
        slope_below_ = preset.slope_below;
        thresh_ = preset.thresh;
        setAttackTime(preset.attack_ms * kSamplesPerMs);
        setReleaseTime(preset.release_ms * kSamplesPerMs);
        external_side_input_ = preset.external_side_input;
    }

    double slope_above_ = 1;
    double slope_below_ = 1;
    double thresh_ = 0;
    double release_coef_ = 0;
    double attack_coef_ = 0;
    double envelope_ = 0;
    int external_side_input_ = 0;
    double side_input_ = 0;
};

}  // namespace murvo
