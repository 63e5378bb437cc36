// The plucked and struck tables: sums of damped modes.
#include <complex>

#include "ugen/tables/table_builder.h"

namespace murvo {

using namespace tables;

namespace {

struct Mode {
    double hz;
    double decay_seconds;  ///< To 1/e.
    double amplitude;
    double phase = 0;
};

void ring(Signal& signal, const Mode& mode) {
    const auto step =
        std::polar(std::exp(-1 / (mode.decay_seconds * kTableRate)), kTwoPi * mode.hz / kTableRate);
    auto phasor = mode.amplitude * std::polar(1.0, mode.phase);
    for (double& sample : signal) {
        sample += phasor.imag();
        phasor *= step;
    }
}

/// A knock on a mandolin: the air and the plates ring apart below 1 kHz, and in a crowd above. Moving the
/// microphone changes how strongly each mode is heard, and nothing else.
Signal mandolin_body(size_t size, int place) {
    constexpr Mode kLowModes[] = {
        {205, 0.016, 0.35}, {395, 0.013, 0.8}, {480, 0.012, -0.6}, {625, 0.010, 0.6}, {790, 0.009, -0.55},
    };
    FixedNoise wood(3), microphone(place);
    Signal signal(size);
    for (Mode mode : kLowModes) {
        mode.amplitude *= 1 + 0.4 * microphone();
        ring(signal, mode);
    }
    for (double hz = 950; hz < 10000; hz *= 1.06 + 0.03 * wood()) {
        ring(signal, {hz, 0.2 / std::sqrt(hz), std::sqrt(1500 / hz) * microphone()});
    }
    fade_out(signal, size / 3);
    return signal;
}

/// A pair of strings, slightly apart in pitch, plucked near the bridge. The table holds a hundred periods,
/// which is what a sampler counts on to play it in tune.
Signal mandolin_pluck(size_t size) {
    constexpr double kPluckPosition = 0.13;
    const double pitch = 100.0 * kTableRate / size;
    FixedNoise scatter(1);
    Signal signal = mandolin_body(1024, 1);
    for (double& sample : signal) sample *= 0.1;
    signal.resize(size);
    for (int k = 1; k * pitch < 10000; ++k) {
        const double amplitude = std::sin(k * kPi * kPluckPosition) / k;
        for (double detune : {0.999, 1.001}) {
            ring(signal, {k * pitch * detune, 0.14 / (1 + 0.22 * k), amplitude, 0.6 * scatter()});
        }
    }
    constexpr size_t kAttack = 24;
    for (size_t i = 0; i < kAttack; ++i) signal[i] *= static_cast<double>(i * i) / (kAttack * kAttack);
    fade_out(signal, size / 4);
    return signal;
}

/// A hard mallet on wood. The modes die so soon that they merge, so a bar of any pitch finds its own.
Signal strike(size_t size) {
    Signal signal(size);
    for (double hz = 250; hz < 10000; hz *= 1.5) ring(signal, {hz, 0.6 / hz, std::sqrt(hz)});
    fade_out(signal, size / 2);
    return signal;
}

/// A buzzing, steady tone. Every partial has whole periods in the table, so it loops without a seam.
Signal bright_tone(size_t size) {
    constexpr int kPeriods = 16;
    const double pitch = static_cast<double>(kPeriods * kTableRate) / size;
    FixedNoise scatter(1);
    Signal signal(size);
    for (int k = 1; k * pitch < 9000; ++k)
        ring(signal, {k * pitch, INFINITY, 1 / std::sqrt(k), kPi * scatter()});
    return signal;
}

template <int Place>
TableSamples body_table() {
    static const Table<1024> table([](size_t size) { return mandolin_body(size, Place); }, -14441, 11806);
    return table;
}

}  // namespace

TableSamples mand_data(int place) {
    constexpr TableSamples (*kBodies[kMandolinBodies])() = {
        body_table<1>, body_table<2>, body_table<3>, body_table<4>,  body_table<5>,  body_table<6>,
        body_table<7>, body_table<8>, body_table<9>, body_table<10>, body_table<11>, body_table<12>,
    };
    return kBodies[std::clamp(place, 1, kMandolinBodies) - 1]();
}

TableSamples mand1_data() {
    return mand_data(1);
}

TableSamples mandpluk_data() {
    static const Table<4450> table(mandolin_pluck, -30054, 31964);
    return table;
}

TableSamples marmzil1_data() {
    static const Table<256> table(strike, -11919, 12601);
    return table;
}

TableSamples britezil_data() {
    static const Table<2048> table(bright_tone, -10096, 10689);
    return table;
}

}  // namespace murvo
