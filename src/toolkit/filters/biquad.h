// Two poles and two zeros, placed by frequency and radius. The language's `BiQuad` is not this one: it
// comes from ugen/.
#pragma once

#include "toolkit/filters/fixed_filter.h"

namespace murvo::zil {

class BiQuad : public FixedFilter {
public:
    double tick(double sample) {
        const double x = gain_ * sample;
        lastOutput_ = ((b0_ * x + b1_ * x1_) + b2_ * x2_) - (a2_ * y2_ + a1_ * y1_);
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = flushToZero(lastOutput_);
        return lastOutput_;
    }

    void clear() { lastOutput_ = x1_ = x2_ = y1_ = y2_ = 0.0; }

    /// Places the poles. `normalize` also puts the zeros at 0 Hz and half the rate, for a peak gain of 1.
    void setResonance(double frequency, double radius, bool normalize = false) {
        a2_ = radius * radius;
        a1_ = root_pair_coefficient(frequency, radius);
        if (!normalize) return;
        b0_ = 0.5 - 0.5 * a2_;
        b1_ = 0.0;
        b2_ = -b0_;
    }

    /// Places the zeros; b0 stays as it is.
    void setNotch(double frequency, double radius) {
        b2_ = radius * radius;
        b1_ = root_pair_coefficient(frequency, radius);
    }

    /// Zeros at 0 Hz and half the rate, which keep a resonance equally loud at every frequency.
    void setEqualGainZeroes() {
        b0_ = 1.0;
        b1_ = 0.0;
        b2_ = -1.0;
    }

    /// Takes another filter's gain and coefficients, and keeps its own history.
    void copyResponse(const BiQuad& other) {
        gain_ = other.gain_;
        b0_ = other.b0_;
        b1_ = other.b1_;
        b2_ = other.b2_;
        a1_ = other.a1_;
        a2_ = other.a2_;
    }

    void setB0(double b0) { b0_ = b0; }
    void setB1(double b1) { b1_ = b1; }
    void setB2(double b2) { b2_ = b2; }
    void setA1(double a1) { a1_ = a1; }
    void setA2(double a2) { a2_ = a2; }
    double getB0() const { return b0_; }
    double getB1() const { return b1_; }
    double getB2() const { return b2_; }
    double getA1() const { return a1_; }
    double getA2() const { return a2_; }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

}  // namespace murvo::zil
