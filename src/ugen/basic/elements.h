// The smallest unit generators: two sources that a script sets by hand, and two rectifiers.
#pragma once

#include <cmath>
#include <optional>
#include <utility>

namespace murvo {

/// Silent, but for one sample after each `setNext`.
class Impulse {
public:
    float tick() { return std::exchange(pending_, false) ? value_ : 0; }

    void setNext(float value) {
        value_ = value;
        pending_ = true;
    }
    float next() const { return value_; }

private:
    float value_ = 1;
    bool pending_ = false;
};

/// Holds a level.
class Step {
public:
    float tick() const { return value_; }

    void setNext(float value) { value_ = value; }
    float next() const { return value_; }

private:
    float value_ = 1;
};

struct HalfRect {
    float tick(float in) const { return in > 0 ? in : 0; }
};

struct FullRect {
    float tick(float in) const { return std::fabs(in); }
};

// The ticks of an output and of a sink. No class needs them, since the graph does their work itself.

inline float dac_tick(float in) {
    return in;
}

inline std::optional<float> bunghole_tick(float) {
    return std::nullopt;
}

}  // namespace murvo
