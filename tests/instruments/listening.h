// Ways of measuring what an instrument plays.
#pragma once

#include <numeric>

#include "base/random.h"
#include "toolkit/signals.h"

namespace murvo::zil {

inline constexpr size_t kSecond = 44100;

inline double energy(const Signal& signal) {
    return std::inner_product(signal.begin(), signal.end(), signal.begin(), 0.0);
}

inline double cents(double hz, double reference) {
    return 1200 * std::log2(hz / reference);
}

/// The amplitude of one partial, through a window that keeps the others out.
inline double partial(Signal signal, double hz) {
    for (size_t i = 0; i < signal.size(); ++i) signal[i] *= 1 - std::cos(kTwoPi * i / signal.size());
    return 2 * magnitude_at(signal, hz) / signal.size();
}

/// The strongest frequency within a whole tone of `hz`, to 4 cents.
inline double pitch_near(const Signal& signal, double hz) {
    std::pair<double, double> best;
    for (int offset = -200; offset <= 200; offset += 4) {
        const double candidate = hz * std::exp2(offset / 1200.0);
        best = std::max(best, {partial(signal, candidate), candidate});
    }
    return best.second;
}

template <class Instrument>
Signal note(Instrument&& instrument, double hz, double amplitude = 0.5, size_t samples = kSecond / 4) {
    instrument.noteOn(hz, amplitude);
    return take(instrument, samples);
}

/// Makes the noise the same on every run, and keeps what is printed.
struct InstrumentTest : testing::Test {
    InstrumentTest() { seed_random(1); }

    /// The lines since the last call, less the prefix that most of them have.
    std::vector<std::string> complaints() {
        constexpr std::string_view kPrefix = "[murvo](via ZIL): ";
        std::vector<std::string> lines = drain(output);
        for (std::string& line : lines) {
            if (line.starts_with(kPrefix)) line.erase(0, kPrefix.size());
        }
        return lines;
    }

    CapturedOutput output;
};

}  // namespace murvo::zil
