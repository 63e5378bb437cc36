// Runs signal classes without the machine.
#pragma once

#include <gmock/gmock.h>

#include <complex>
#include <limits>
#include <vector>

#include "base/numeric.h"
#include "base/sample_rate.h"

namespace murvo::test {

using Samples = std::vector<float>;

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The pair around two billion are the nearest whole numbers outside a 32-bit int, which ends at
// 2147483647 and -2147483648, so a plain conversion to int cannot hold them.
inline constexpr double kWildValues[] = {0,         -1,         1e18, -1e18, 2147483648.0, -2147483649.0,
                                         kInfinity, -kInfinity, kNaN};

inline Samples impulse(size_t length = 8192) {
    Samples signal(length);
    signal[0] = 1;
    return signal;
}

template <class Unit>
Samples play(Unit& unit, size_t count) {
    Samples out(count);
    for (float& sample : out) sample = unit.tick();
    return out;
}

template <class Unit>
Samples feed(Unit& unit, Samples signal) {
    // The signal came by value, so it is overwritten in place and the caller's copy stays as it
    // was.
    for (float& sample : signal) sample = unit.tick(sample);
    return signal;
}

inline auto SoundsLike(const Samples& expected, float tolerance = 1e-6f) {
    return testing::Pointwise(testing::FloatNear(tolerance), expected);
}

/// The size of one frequency in a signal; for an impulse response, the filter's gain there.
inline double magnitude_at(const Samples& signal, double hz) {
    // The sum is not divided by the length: an impulse gives 1 at any frequency, while a sine of
    // amplitude 1 over whole cycles in 1000 samples gives about 500 at its own.
    std::complex<double> sum;
    for (size_t i = 0; i < signal.size(); ++i)
        sum += double{signal[i]} * std::polar(1.0, kTwoPi * hz * i / g_srate);
    return std::abs(sum);
}

}  // namespace murvo::test
