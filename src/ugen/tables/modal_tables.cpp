// The plucked and struck tables, most of them sums of damped modes.
#include "ugen/tables/table_builder.h"

namespace murvo {

using namespace tables;

namespace {

/// A knock on a mandolin: the air and the plates ring apart below 1 kHz, and in a crowd above. Moving the
/// microphone changes how strongly each mode is heard, and nothing else.
Signal mandolin_body(size_t size, uint32_t seed) {
    constexpr Mode kLowModes[] = {
        {205, 0.016, 0.35}, {395, 0.013, 0.8}, {480, 0.012, -0.6}, {625, 0.010, 0.6}, {790, 0.009, -0.55},
    };
    FixedNoise wood(3), microphone(seed);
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
    FixedNoise scatter(2);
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

/// A hard mallet on wood: a click that swells and flips at the top of the band, then settles within a
/// millisecond. Its spectrum has no gaps, so a bar of any pitch finds its own. Readers scale a table by its
/// peak, so the length of the click sets the level of the bar: this one brings the hardest stroke to about
/// full scale.
Signal strike(size_t size) {
    constexpr double kPeakSample = 3.5;
    constexpr double kRiseSamples = 0.7, kDecaySamples = 2, kFallSamples = 0.5;
    Signal signal(size);
    double phase = 0;
    for (size_t i = 0; i < size; ++i) {
        const double t = i - kPeakSample;
        signal[i] = std::exp(t < 0 ? t / kRiseSamples : -t / kDecaySamples) * std::cos(phase);
        phase += kPi * (t < 0 ? 1 : std::exp(-t / kFallSamples));
    }
    return signal;
}

/// A buzzing, steady tone. Every partial has whole periods in the table, so it loops without a seam.
Loop bright_tone(size_t size) {
    constexpr int kPeriods = 16;
    const double pitch = static_cast<double>(kPeriods * kTableRate) / size;
    // Where in its period the table starts, in periods.
    constexpr double kStart = 0.68;
    FixedNoise scatter(3);
    Loop loop;
    for (int k = 1; k * pitch < 9000; ++k)
        loop.push_back({k * kPeriods, 1 / std::sqrt(k), kPi * scatter() + kTwoPi * k * kStart});
    return loop;
}

/// The microphone of the first body, which hears the knock closest to how that body's table begins.
constexpr uint32_t kFirstPlace = 134;

/// Every place is heard at the level of the first.
template <uint32_t Seed>
TableSamples body_table() {
    static const Table<1024> table(
        [](size_t size) { return mandolin_body(size, Seed); },
        {-14441, 11806, Seed == kFirstPlace ? std::vector{0, 441, -4827, -14441} : std::vector<int>{}});
    return table;
}

}  // namespace

TableSamples mand_data(int place) {
    constexpr TableSamples (*kBodies[kMandolinBodies])() = {
        body_table<kFirstPlace>, body_table<34>,  body_table<65>,  body_table<78>,
        body_table<89>,          body_table<100>, body_table<112>, body_table<154>,
        body_table<168>,         body_table<182>, body_table<207>, body_table<361>,
    };
    return kBodies[std::clamp(place, 1, kMandolinBodies) - 1]();
}

TableSamples mand1_data() {
    return mand_data(1);
}

TableSamples mandpluk_data() {
    static const Table<4450> table(mandolin_pluck, {-30054, 31964, {0, 8, 96, 224}});
    return table;
}

TableSamples marmzil1_data() {
    static const Table<256> table(strike, {-11919, 12601, {16, -113, 522}});
    return table;
}

TableSamples britezil_data() {
    static const Table<2048> table(bright_tone, {-10096, 10689, {353, 1285, -2916}});
    return table;
}

}  // namespace murvo
