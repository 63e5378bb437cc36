// A notch: y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2].
#pragma once

#include "toolkit/filters/fixed_filter.h"

namespace murvo::zil {

class TwoZero : public FixedFilter {
public:
    double tick(double sample) {
        const double x = gain_ * sample;
        lastOutput_ = (b2_ * x2_ + b1_ * x1_) + b0_ * x;
        x2_ = x1_;
        x1_ = x;
        return lastOutput_;
    }

    void clear() { lastOutput_ = x1_ = x2_ = 0.0; }

    /// Places the zeros for a peak gain of 1.
    void setNotch(double frequency, double radius) {
        b2_ = radius * radius;
        b1_ = root_pair_coefficient(frequency, radius);
        b0_ = 1.0 / ((1.0 + std::fabs(b1_)) + b2_);
        b1_ *= b0_;
        b2_ *= b0_;
    }

    void setB0(double b0) { b0_ = b0; }
    void setB1(double b1) { b1_ = b1; }
    void setB2(double b2) { b2_ = b2; }
    double getB0() const { return b0_; }
    double getB1() const { return b1_; }
    double getB2() const { return b2_; }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0;
    double x1_ = 0.0, x2_ = 0.0;
};

}  // namespace murvo::zil
