// What the models behind the sample tables share: a fixed noise source, and the step from a model's signal
// to a finished table.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "base/numeric.h"
#include "ugen/tables/sample_tables.h"

namespace murvo::tables {

inline constexpr int kTableRate = 22050;
inline constexpr int kGlottalRate = 44100;

/// A model's output, at any level.
using Signal = std::vector<double>;

/// Noise from -1 to 1 that is the same in every run and leaves the scripts' random numbers alone.
class FixedNoise {
public:
    explicit FixedNoise(uint32_t seed) : state_(seed * 2654435761u) {}

    double operator()() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int32_t>(state_) / 2147483648.0;
    }

private:
    uint32_t state_;
};

struct Mode {
    double hz;
    double decay_seconds;  ///< To 1/e; infinite for a steady partial.
    double amplitude;
    double phase = 0;
};

/// Adds a damped sine.
inline void ring(Signal& signal, const Mode& mode, double rate = kTableRate) {
    const auto step = std::polar(std::exp(-1 / (mode.decay_seconds * rate)), kTwoPi * mode.hz / rate);
    auto phasor = mode.amplitude * std::polar(1.0, mode.phase);
    for (double& sample : signal) {
        sample += phasor.imag();
        phasor *= step;
    }
}

/// Brings the last `length` samples smoothly down to 0.
inline void fade_out(Signal& signal, size_t length) {
    for (size_t i = 0; i < length; ++i)
        signal[signal.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * i / length);
}

template <size_t Size>
class Table {
public:
    /// Samples `shape(phase)`, whose full scale is 1, over phases from 0 up to 1.
    explicit Table(auto shape) {
        for (size_t i = 0; i < Size; ++i) {
            const double x = shape(static_cast<double>(i) / Size);
            values_[i] = whole(x * (x < 0 ? kTableFullScale + 1 : kTableFullScale));
        }
    }

    /// Scales `model(Size)` to reach exactly `low` and `high`. The two halves of the wave have their own
    /// factors, so that silence stays at 0; the models' phases and seeds are chosen so that the two
    /// hardly differ, as a difference distorts.
    Table(auto model, int low, int high) {
        const Signal signal = model(Size);
        const auto [least, most] = std::ranges::minmax(signal);
        for (size_t i = 0; i < Size; ++i)
            values_[i] = whole(signal[i] * (signal[i] < 0 ? low / least : high / most));
    }

    operator TableSamples() const { return {values_.data(), Size}; }

private:
    static float whole(double x) { return static_cast<float>(std::lround(x)); }

    std::array<float, Size + 1> values_{};
};

}  // namespace murvo::tables
