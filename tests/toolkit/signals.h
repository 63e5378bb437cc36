// Runs the toolkit's blocks, which compute in double precision, without the machine.
#pragma once

#include "support/captured_output.h"
#include "toolkit/zil.h"
#include "ugen/ticks.h"

namespace murvo::zil {

using test::CapturedOutput;
using test::kInfinity;
using test::kNaN;
using test::kWildValues;

using Signal = std::vector<double>;

/// A processor's answer to the signal; a source only takes the length from it.
template <class Block>
Signal run(Block&& block, Signal signal) {
    tick(block, signal.data(), signal.size());
    return signal;
}

template <class Block>
Signal take(Block&& source, size_t count) {
    return run(source, Signal(count));
}

template <class Block>
Signal impulse_response(Block&& block, size_t count) {
    Signal signal(count);
    signal[0] = 1;
    return run(block, signal);
}

inline auto IsNear(const Signal& expected, double tolerance = 1e-12) {
    return testing::Pointwise(testing::DoubleNear(tolerance), expected);
}

inline double magnitude_at(const Signal& signal, double hz) {
    return test::magnitude_at({signal.begin(), signal.end()}, hz);
}

inline double peak(const Signal& signal) {
    double peak = 0;
    for (double sample : signal) peak = std::isnan(sample) ? kInfinity : std::max(peak, std::fabs(sample));
    return peak;
}

/// What was printed since the last call, line by line.
inline std::vector<std::string> drain(CapturedOutput& output) {
    const std::string text = output.text();
    output.clear();
    return test::split_lines(text);
}

}  // namespace murvo::zil
