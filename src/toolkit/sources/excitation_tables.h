// The memoryless curves through which wind and bowed instruments close their loops.
#pragma once

#include <algorithm>
#include <cmath>

namespace murvo::zil {

/// An air jet: x^3 - x, clipped to -1..1.
class JetTabl final {
public:
    double tick(double x) { return lastOutput_ = std::clamp(x * (x * x - 1.0), -1.0, 1.0); }
    double lastOut() const { return lastOutput_; }

private:
    double lastOutput_ = 0.0;
};

/// A reed's reflection against the pressure difference: a straight line, clipped to -1..1.
class ReedTabl final {
public:
    double tick(double x) { return lastOutput_ = std::clamp(offset_ + slope_ * x, -1.0, 1.0); }
    double lastOut() const { return lastOutput_; }

    void setOffset(double offset) { offset_ = offset; }
    void setSlope(double slope) { slope_ = slope; }

private:
    double offset_ = 0.6;
    double slope_ = -0.8;
    double lastOutput_ = 0.0;
};

/// A bow's friction against the velocity difference: 1 while it sticks, falling steeply once it slips.
class BowTabl final {
public:
    double tick(double x) {
        const double b = std::fabs((x + offset_) * slope_) + 0.75;
        const double squared = b * b;
        return lastOutput_ = std::min(1.0 / (squared * squared), 1.0);
    }
    double lastOut() const { return lastOutput_; }

    void setOffset(double offset) { offset_ = offset; }
    void setSlope(double slope) { slope_ = slope; }

private:
    double offset_ = 0.0;
    double slope_ = 0.1;
    double lastOutput_ = 0.0;
};

}  // namespace murvo::zil
