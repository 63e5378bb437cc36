// A first-order allpass or DC blocker: y[n] = b0 x[n] + b1 x[n-1] - a1 y[n-1].
#pragma once

#include "toolkit/filters/fixed_filter.h"

namespace murvo::zil {

class PoleZero final : public FixedFilter {
public:
    double tick(double sample) {
        const double x = gain_ * sample;
        lastOutput_ = (b0_ * x + b1_ * x1_) - a1_ * y1_;
        x1_ = x;
        y1_ = flushToZero(lastOutput_);
        return lastOutput_;
    }

    void clear() { lastOutput_ = x1_ = y1_ = 0.0; }

    void setAllpass(double coefficient) {
        b0_ = a1_ = coefficient;
        b1_ = 1.0;
    }

    /// A zero at 0 Hz; a pole slightly below 1 keeps the notch narrow.
    void setBlockZero(double pole = 0.99) {
        b0_ = 1.0;
        b1_ = -1.0;
        a1_ = -pole;
    }
    double getPole() const { return -a1_; }

    void setB0(double b0) { b0_ = b0; }
    void setB1(double b1) { b1_ = b1; }
    void setA1(double a1) { a1_ = a1; }
    double getB0() const { return b0_; }
    double getB1() const { return b1_; }
    double getA1() const { return a1_; }

private:
    double b0_ = 1.0, b1_ = 0.0, a1_ = 0.0;
    double x1_ = 0.0, y1_ = 0.0;
};

}  // namespace murvo::zil
