// A filter of one zero: y[n] = b0 x[n] + b1 x[n-1].
#pragma once

#include "toolkit/filters/fixed_filter.h"

namespace murvo::zil {

class OneZero final : public FixedFilter {
public:
    OneZero() = default;
    explicit OneZero(double zero) { setZero(zero); }

    double tick(double sample) {
        const double x = gain_ * sample;
        lastOutput_ = b1_ * x1_ + b0_ * x;
        x1_ = x;
        return lastOutput_;
    }

    void clear() { lastOutput_ = x1_ = 0.0; }

    /// Places the zero for a peak gain of 1.
    void setZero(double zero) {
        b0_ = 1.0 / (1.0 + std::fabs(zero));
        b1_ = -zero * b0_;
    }
    double getZero() const { return b0_ == 0 ? 0.0 : -b1_ / b0_; }

    void setB0(double b0) { b0_ = b0; }
    void setB1(double b1) { b1_ = b1; }
    double getB0() const { return b0_; }
    double getB1() const { return b1_; }

private:
    double b0_ = 0.5, b1_ = 0.5;
    double x1_ = 0.0;
};

}  // namespace murvo::zil
