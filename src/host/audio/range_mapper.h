// A straight line from one range of values to another.
#pragma once

#include <cmath>

namespace murvo {

class RangeMapper {
public:
    /// An input range of next to no width maps everything to `out_high`.
    RangeMapper(float in_low, float in_high, float out_low, float out_high)
        : slope_(std::fabs(in_high - in_low) >= kLeastWidth ? (out_high - out_low) / (in_high - in_low) : 0),
          intercept_(out_high - in_high * slope_) {}
    virtual ~RangeMapper() = default;

    virtual float map(float x) const { return x * slope_ + intercept_; }

private:
    static constexpr double kLeastWidth = 0.000001;

    float slope_, intercept_;
};

}  // namespace murvo
