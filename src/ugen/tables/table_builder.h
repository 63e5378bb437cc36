// What the models behind the sample tables share: a fixed noise source, steady and ringing partials, and the
// step from a model's sound to a finished table.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <type_traits>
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

/// A steady partial of a loop: sample n is amplitude x sin(2 pi periods n / size + phase).
struct Partial {
    int periods;  ///< In the whole table, so that the loop has no seam.
    double amplitude;
    double phase = 0;
};

/// A sound that repeats, as a sum of partials.
using Loop = std::vector<Partial>;

/// What a finished table holds: its least and greatest value, and the values that it begins with.
struct Facts {
    int low, high;
    std::vector<int> begins = {};
};

/// How alike a sound is to itself `lag` samples later (its autocorrelation), from lag 0. A loop's likeness
/// repeats with the table, and is asked only for lags shorter than the table; a single sound's ends with
/// `lags`.
struct Likeness {
    Signal lags;
    bool loops;

    double operator()(long lag) const {
        const long size = static_cast<long>(lags.size());
        if (loops) return lags[lag < 0 ? lag + size : lag];
        return std::labs(lag) < size ? lags[std::labs(lag)] : 0.0;
    }
};

Signal render(const Loop& loop, size_t size);
/// The likeness of a loop, from its partials.
Likeness likeness_of(const Loop& loop, size_t size);
/// The likeness of how a single sound begins.
Likeness likeness_of_onset(const Signal& signal);

/// Scales `signal` by one factor, so that it neither distorts nor moves off 0, and bends it as little as can
/// be so that it reaches exactly `facts.low` and `facts.high` and begins with `facts.begins`. The bend is a
/// sum of copies of the sound's own likeness, one centred on each sample that it moves, so it adds nothing
/// that the sound does not have; the models' phases, starts and seeds are chosen so that it stays small.
/// Returns whole numbers, followed by one 0.
std::vector<float> finish(Signal signal, const Facts& facts, const Likeness& likeness);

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

    /// Makes `model(Size)`, a `Loop` or a single sound's `Signal`, hold `facts`.
    Table(auto model, const Facts& facts) {
        const auto sound = model(Size);
        std::vector<float> values;
        if constexpr (std::is_same_v<decltype(sound), const Loop>) {
            values = finish(render(sound, Size), facts, likeness_of(sound, Size));
        } else {
            values = finish(sound, facts, likeness_of_onset(sound));
        }
        std::ranges::copy(values, values_.begin());
    }

    operator TableSamples() const { return {values_.data(), Size}; }

private:
    static float whole(double x) { return static_cast<float>(std::lround(x)); }

    std::array<float, Size + 1> values_{};
};

}  // namespace murvo::tables
