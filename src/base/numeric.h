// Small numeric helpers that stay defined for every input, infinities and NaN included.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <numbers>

namespace murvo {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * kPi;

/// A value of the language's `complex`.
struct Complex {
    double re = 0, im = 0;
    bool operator==(const Complex&) const = default;
};

/// A value of the language's `polar`; the phase is in radians.
struct Polar {
    double modulus = 0, phase = 0;
};

inline Complex to_complex(Polar p) {
    return {p.modulus * std::cos(p.phase), p.modulus * std::sin(p.phase)};
}

inline Polar to_polar(Complex c) {
    return {std::sqrt(c.re * c.re + c.im * c.im), std::atan2(c.im, c.re)};
}

/// Truncates toward zero and stops at the ends of the integer's range. NaN gives 0.
template <std::integral Int = int32_t>
constexpr Int saturate(double x) {
    using Limits = std::numeric_limits<Int>;
    if (x >= static_cast<double>(Limits::max())) return Limits::max();
    if (x <= static_cast<double>(Limits::min())) return Limits::min();
    return x == x ? static_cast<Int>(x) : 0;
}

/// Limits `x` to [low, high]. NaN counts as below the range.
constexpr double limit(double x, double low, double high) {
    return x >= low ? (x <= high ? x : high) : low;
}

/// Folds `x` into [0, period). What has no place there (an infinity, NaN, no period) gives 0.
inline double wrap(double x, double period) {
    if (x >= 0 && x < period) [[likely]] {
        return x;
    }
    // A phase seldom strays by more than one period. That needs no division, and the result is the same.
    if (x >= period && x < 2 * period) return x - period;
    if (!(x < 0 && x > -period)) x = std::fmod(x, period);
    if (x < 0) x += period;
    return x >= 0 && x < period ? x : 0.0;
}

/// Zeroes what has decayed far below hearing, before it becomes a denormal and slows a feedback loop.
template <std::floating_point Real>
Real flush_tiny(Real x) {
    return std::fabs(x) < Real(1e-30) ? Real(0) : x;
}

/// Zeroes a sample that is inaudibly small, absurdly large or not a number.
inline float flush_sample(float x) {
    // Magnitudes order like their bits. The one comparison becomes a well-predicted branch, which keeps the
    // test out of a filter's feedback path and so doubles its speed.
    constexpr auto kLow = std::bit_cast<uint32_t>(1e-15f) + 1, kHigh = std::bit_cast<uint32_t>(1e15f);
    if (std::bit_cast<uint32_t>(std::fabs(x)) - kLow < kHigh - kLow) [[likely]] {
        return x;
    }
    return 0;
}

}  // namespace murvo
