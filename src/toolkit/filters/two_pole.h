// A resonance: y[n] = b0 x[n] - a1 y[n-1] - a2 y[n-2].
#pragma once

#include "toolkit/filters/fixed_filter.h"

namespace murvo::zil {

class TwoPole : public FixedFilter {
public:
    double tick(double sample) {
        lastOutput_ = (b0_ * (gain_ * sample) - a2_ * y2_) - a1_ * y1_;
        y2_ = y1_;
        y1_ = flushToZero(lastOutput_);
        return lastOutput_;
    }

    void clear() { lastOutput_ = y1_ = y2_ = 0.0; }

    /// With `normalize` the gain at `frequency` is 1; without it b0 stays as it is.
    void setResonance(double frequency, double radius, bool normalize = false) {
        a2_ = radius * radius;
        a1_ = root_pair_coefficient(frequency, radius);
        if (!normalize) return;
        const double angle = frequency * (2 * kTwoPi) / Zil::srate;
        const double re = (1 - radius) + std::cos(angle) * (a2_ - radius);
        const double im = (a2_ - radius) * std::sin(angle);
        b0_ = std::sqrt(re * re + im * im);
    }

    void setB0(double b0) { b0_ = b0; }
    void setA1(double a1) { a1_ = a1; }
    void setA2(double a2) { a2_ = a2; }
    double getB0() const { return b0_; }
    double getA1() const { return a1_; }
    double getA2() const { return a2_; }

private:
    double b0_ = 1.0, a1_ = 0.0, a2_ = 0.0;
    double y1_ = 0.0, y2_ = 0.0;
};

}  // namespace murvo::zil
