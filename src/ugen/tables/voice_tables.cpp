// The sung and spoken tables: pulses of the glottis through the formants of the mouth.
#include "ugen/tables/table_builder.h"

namespace murvo {

using namespace tables;

namespace {

struct Formant {
    double hz, bandwidth_hz;
};
using Vowel = std::array<Formant, 5>;

constexpr Vowel kAh = {{{730, 130}, {1150, 110}, {2600, 160}, {3400, 250}, {4500, 300}}};
constexpr Vowel kEe = {{{290, 70}, {2290, 110}, {3010, 170}, {3600, 250}, {4500, 300}}};
constexpr Vowel kOo = {{{320, 80}, {850, 100}, {2300, 150}, {3300, 250}, {4500, 300}}};
constexpr Vowel kOh = {{{520, 80}, {950, 90}, {2450, 130}, {3300, 220}, {4500, 300}}};
constexpr Vowel kUh = {{{550, 160}, {1400, 180}, {2500, 220}, {3500, 280}, {4500, 350}}};
/// The mouth just as the tongue leaves the teeth.
constexpr Vowel kD = {{{260, 90}, {1650, 120}, {2650, 160}, {3500, 220}, {4500, 300}}};

Vowel blend(Vowel from, const Vowel& to, double amount) {
    for (size_t i = 0; i < from.size(); ++i) {
        from[i].hz = std::lerp(from[i].hz, to[i].hz, amount);
        from[i].bandwidth_hz = std::lerp(from[i].bandwidth_hz, to[i].bandwidth_hz, amount);
    }
    return from;
}

/// Resonators in series, each with a gain of 1 at 0 Hz.
class VocalTract {
public:
    void shape(const Vowel& vowel, double rate) {
        for (size_t i = 0; i < vowel.size(); ++i) {
            const double radius = std::exp(-kPi * vowel[i].bandwidth_hz / rate);
            resonators_[i].a1 = 2 * radius * std::cos(kTwoPi * vowel[i].hz / rate);
            resonators_[i].a2 = -radius * radius;
        }
    }

    double tick(double x) {
        for (auto& [a1, a2, y1, y2] : resonators_) {
            x = (1 - a1 - a2) * x + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = x;
        }
        return x;
    }

private:
    struct Resonator {
        double a1 = 0, a2 = 0, y1 = 0, y2 = 0;
    };
    std::array<Resonator, std::tuple_size_v<Vowel>> resonators_;
};

/// The air flow through the glottis: it swells for the `open` part of a period and is cut off at its end.
/// The lips radiate the change of the flow, so that is what comes out.
class Glottis {
public:
    explicit Glottis(double open) : open_(open) {}

    double tick(double phase) {
        const double t = phase / open_;
        const double before = flow_;
        flow_ = t < 1 ? t * t * (1 - t) : 0;
        return before - flow_;
    }

private:
    double open_;
    double flow_ = 0;
};

/// A model of a steady vowel that loops without a seam: harmonics weighted by the formants. The `phase` that
/// they share at each pulse tilts the wave up or down without changing its sound, and the table starts
/// `start` periods after a pulse.
auto sung(const Vowel& vowel, int rate, int periods, double phase, double start = 0) {
    return [=](size_t size) {
        const double pitch = static_cast<double>(periods * rate) / size;
        Loop loop;
        for (int k = 1; k * pitch < 8000; ++k) {
            const double hz = k * pitch;
            double amplitude = std::pow(k, -0.7);
            for (const Formant& formant : vowel) {
                const double ratio = hz / formant.hz;
                amplitude /= std::hypot(1 - ratio * ratio, ratio * formant.bandwidth_hz / formant.hz);
            }
            loop.push_back({k * periods, amplitude, phase + k * kPi + kTwoPi * k * start});
        }
        return loop;
    };
}

/// One short pulse, ringing out in a relaxed mouth.
Signal pop(size_t size) {
    Glottis glottis(0.065);
    VocalTract tract;
    tract.shape(kUh, kGlottalRate);
    Signal signal(size);
    for (size_t i = 0; i < size; ++i) signal[i] = tract.tick(glottis.tick(static_cast<double>(i) / size));
    fade_out(signal, size / 3);
    return signal;
}

/// 0 until `from`, 1 after `to`, and a smooth step between.
double rise(double t, double from, double to) {
    const double x = limit((t - from) / (to - from), 0, 1);
    return x * x * (3 - 2 * x);
}

/// The syllable "dope" on a falling pitch: a breath, a burst, "oh" closing to "oo", shut lips and a puff of
/// air.
Signal syllable(size_t size) {
    constexpr size_t kSamplesPerShape = 32;
    constexpr double kBreath = 1e-4;
    Glottis glottis(0.31);
    VocalTract tract;
    FixedNoise breath(1);
    double phase = 0;
    Signal signal(size);
    for (size_t i = 0; i < size; ++i) {
        const double t = static_cast<double>(i) / kTableRate;
        if (i % kSamplesPerShape == 0) {
            tract.shape(blend(blend(kD, kOh, rise(t, 0.01, 0.07)), kOo, rise(t, 0.14, 0.3)), kTableRate);
        }
        phase = wrap(phase + std::lerp(175, 105, rise(t, 0.03, 0.32)) / kTableRate, 1);
        const double voice = rise(t, 0.012, 0.04) - rise(t, 0.24, 0.32);
        const double d_burst = rise(t, 0.002, 0.005) - rise(t, 0.006, 0.025);
        const double p_burst = rise(t, 0.385, 0.39) - rise(t, 0.39, 0.46);
        const double air = kBreath + 0.003 * d_burst + 0.004 * p_burst + 0.0003 * voice;
        signal[i] = tract.tick(voice * glottis.tick(phase) + air * breath());
    }
    fade_out(signal, 64);
    return signal;
}

}  // namespace

TableSamples ahh_data() {
    static const Table<92> table(sung(kAh, kTableRate, 1, 1.56, 0.9293),
                                 {-7582, 16641, {-619, -1663, -3454}});
    return table;
}

TableSamples eee_data() {
    static const Table<92> table(sung(kEe, kTableRate, 1, -0.99, 0.6196), {-11052, 7501, {-458, 746, 297}});
    return table;
}

TableSamples ooo_data() {
    static const Table<92> table(sung(kOo, kTableRate, 1, -0.04), {-11927, 11316, {-153, 473, -209}});
    return table;
}

TableSamples glot_ahh_data() {
    static const Table<992> table(sung(kAh, kGlottalRate, 4, -0.07), {-11283, 10863});
    return table;
}

TableSamples glot_eee_data() {
    static const Table<992> table(sung(kEe, kGlottalRate, 4, 0.44), {-3846, 4963});
    return table;
}

TableSamples glot_ooo_data() {
    static const Table<992> table(sung(kOo, kGlottalRate, 4, -0.1), {-6141, 5638});
    return table;
}

TableSamples glot_pop_data() {
    static const Table<521> table(pop, {-9297, 15014});
    return table;
}

TableSamples dope_data() {
    static const Table<10240> table(syllable, {-12409, 12858, {8, 16, 16, 16, 8}});
    return table;
}

}  // namespace murvo
