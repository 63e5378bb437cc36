// A filter of one pole: y[n] = b0 x[n] - a1 y[n-1].
#pragma once

#include "toolkit/filters/fixed_filter.h"

namespace murvo::zil {

class OnePole final : public FixedFilter {
public:
    OnePole() = default;
    explicit OnePole(double pole) { setPole(pole); }

    double tick(double sample) {
        lastOutput_ = b0_ * (gain_ * sample) - a1_ * y1_;
        y1_ = flushToZero(lastOutput_);
        return lastOutput_;
    }

    void clear() { lastOutput_ = y1_ = 0.0; }

    /// Places the pole for a peak gain of 1: a lowpass when positive, a highpass when negative.
    void setPole(double pole) {
        b0_ = 1.0 - std::fabs(pole);
        a1_ = -pole;
    }
    double getPole() const { return -a1_; }

    void setB0(double b0) { b0_ = b0; }
    void setA1(double a1) { a1_ = a1; }
    double getB0() const { return b0_; }
    double getA1() const { return a1_; }

private:
    double b0_ = 0.1, a1_ = -0.9;
    double y1_ = 0.0;
};

}  // namespace murvo::zil
