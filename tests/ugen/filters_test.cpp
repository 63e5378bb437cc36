/*
 * Checks the filters through their impulse responses: an impulse goes in, and the magnitude of the
 * output at a frequency is the gain there. The resonant filters are objects with setters, while
 * the small filters are free functions that work on a biquad_data, so there is a response helper
 * for either kind. The Teabox tests feed whole frames of samples and read back the decoded
 * channels and bits.
 */
#include "ugen/filters/biquad.h"
#include "ugen/filters/resonant.h"
#include "ugen/filters/teabox.h"
#include "ugen/ticks.h"

namespace murvo::test {
namespace {

constexpr double kNyquist = 22050;
// The gain at which the power is halved, about 0.707, which marks the edges of a band.
const double kHalfPower = std::sqrt(0.5);

template <class Filter>
Samples response(double freq, double Q) {
    Filter filter;
    filter.set(freq, Q);
    return feed(filter, impulse());
}

// The filter comes in by value, so its state and coefficients can be used again for another
// response.
Samples response(biquad_data filter, float (*tick)(biquad_data&, float), size_t length = 8192) {
    Samples signal = impulse(length);
    for (float& sample : signal) sample = tick(filter, sample);
    return signal;
}

TEST(ResonantFilters, HaveTheirGainsAtBothEndsAndAtTheirFrequency) {
    const struct {
        const char* name;
        Samples response;
        double at_zero, at_freq, at_nyquist;
    } cases[] = {
        {"BPF", response<BPF>(1000, 5), 0, 1, 0},
        {"BRF", response<BRF>(1000, 5), 1, 0, 1},
        {"LPF", response<RLPF>(1000, 5), 1, 5, 0},
        {"HPF", response<RHPF>(1000, 5), 0, 5, 1},
        {"ResonZ", response<ResonZ>(1000, 5), 0, 1, 0},
        {"Butterworth low-pass", response<ButterworthLPF>(1000, 5), 1, kHalfPower, 0},
        {"Butterworth high-pass", response<ButterworthHPF>(1000, 5), 0, kHalfPower, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_NEAR(magnitude_at(each.response, 0), each.at_zero, 1e-3);
        // The tolerance grows with the gain, as a peak of 5 may be off by 0.021.
        EXPECT_NEAR(magnitude_at(each.response, 1000), each.at_freq, 1e-3 + each.at_freq * 0.004);
        EXPECT_NEAR(magnitude_at(each.response, kNyquist), each.at_nyquist, 1e-3);
    }
}

TEST(ResonantFilters, BandwidthIsFrequencyOverQ) {
    // The edges are 200 Hz apart, and 1000 Hz is their geometric mean.
    for (const Samples& each : {response<BPF>(1000, 5), response<BRF>(1000, 5)}) {
        EXPECT_NEAR(magnitude_at(each, 905), kHalfPower, 0.01);
        EXPECT_NEAR(magnitude_at(each, 1105), kHalfPower, 0.01);
    }
    // The resonator's band is as wide, but lies a little higher.
    const Samples resonator = response<ResonZ>(1000, 5);
    EXPECT_NEAR((magnitude_at(resonator, 905) + magnitude_at(resonator, 1105)) / 2, kHalfPower, 0.01);
}

TEST(ResonantFilters, ControlsMayComeInAnyOrder) {
    RHPF filter;
    // A filter without any settings is silent and does not pass its input through.
    EXPECT_EQ(feed(filter, {1, 1}), (Samples{0, 0}));
    filter.setQ(3);
    filter.setFreq(700);
    EXPECT_EQ(feed(filter, impulse()), response<RHPF>(700, 3));
}

TEST(ResonantFilters, RecoverFromCoefficientsThatAreNotNumbers) {
    BPF filter;
    filter.setFreq(1000);
    // These samples run with a frequency but no Q. The comparison with a new filter demands that
    // nothing of them stays in the state.
    feed(filter, {1, 1, 1});
    filter.setQ(5);
    EXPECT_EQ(feed(filter, impulse()), response<BPF>(1000, 5));
}

TEST(Filters, TailsEndInTrueSilence) {
    EXPECT_EQ(response<RLPF>(1000, 1)[800], 0);
    biquad_data filter{.a1 = -0.5};
    // 0.5 to the power 60 is about 9e-19, which a float can hold, so the exact zero means that the
    // filter itself cuts off its tail.
    EXPECT_EQ(feed(filter, impulse())[60], 0);
}

TEST(BiQuad, FollowsItsDifferenceEquation) {
    biquad_data through;
    EXPECT_EQ(feed(through, {0.1, -2, 3}), (Samples{0.1, -2, 3}));
    // Here a0 scales the input and does not divide: the outputs are 1 * 2 = 2, then 3 * 2 - 0.5 *
    // 2 = 5, then 5 * 2 - 0.5 * 5 - 0.25 * 2 = 7.
    biquad_data filter{.a0 = 2, .a1 = 0.5, .a2 = 0.25, .b0 = 1, .b1 = 3, .b2 = 5};
    EXPECT_EQ(feed(filter, impulse(5)), (Samples{2, 5, 7, -4.75, 0.625}));
}

TEST(BiQuad, PolesRingAndZerosNotch) {
    biquad_data ringing{.pfreq = 2000, .prad = 0.99};
    ringing.set_reson();
    const double angle = kTwoPi * 2000 / g_srate;
    Samples expected(100);
    for (int i = 0; i < 100; ++i)
        expected[i] = std::pow(0.99, i) * std::sin((i + 1) * angle) / std::sin(angle);
    EXPECT_THAT(feed(ringing, impulse(100)), SoundsLike(expected, 1e-4));

    // Zeros of radius 1 lie on the unit circle, which makes the gain at their frequency exactly
    // zero in theory.
    biquad_data notch{.zfreq = 3000, .zrad = 1};
    notch.set_notch();
    EXPECT_NEAR(magnitude_at(feed(notch, impulse()), 3000), 0, 1e-6);
}

TEST(SmallFilters, AreScaledToAPeakGainOfOne) {
    // The sign of the pole or zero moves the peak between 0 Hz and Nyquist, but not its height:
    // 0.5 / (1 - 0.5) for the pole, (1 + 0.5) / 1.5 for the zero.
    for (const float side : {0.5f, -0.5f}) {
        biquad_data pole, zero;
        onepole_ctrl_pole(pole, side);
        onezero_ctrl_zero(zero, side);
        EXPECT_EQ(response(pole, onepole_tick, 3), (Samples{0.5, side / 2, 0.125}));
        EXPECT_THAT(response(zero, onezero_tick, 3), SoundsLike({1 / 1.5f, -side / 1.5f, 0}));
    }

    biquad_data poles, zeros;
    twopole_ctrl_rad(poles, 0.9);
    twopole_ctrl_norm(poles, 1);
    EXPECT_NEAR(magnitude_at(response(poles, twopole_tick), 0), 1, 1e-4);
    // With normalising switched on, a new frequency alone also recomputes b0.
    twopole_ctrl_freq(poles, kNyquist / 2);
    EXPECT_NEAR(poles.b0, std::hypot(0.1, 0.09), 1e-6);

    twozero_ctrl_freq(zeros, 3000);
    twozero_ctrl_rad(zeros, 1);
    EXPECT_NEAR(magnitude_at(response(zeros, twozero_tick), 3000), 0, 1e-6);
    EXPECT_NEAR(magnitude_at(response(zeros, twozero_tick), kNyquist), 1, 1e-6);
}

/// A frame whose analog channel n reads n + 1 sixteenths.
Samples sensor_frame(int16_t word) {
    // The -1 is the marker that starts a frame. The box multiplies analog values by 8, so channel
    // 0 is sent as 1/128 to read 1/16.
    Samples frame = {-1, 0.9};
    for (int channel = 0; channel < 8; ++channel) frame.push_back((channel + 1) / 128.0);
    frame.push_back(word / 32768.0);
    return frame;
}

int word_of(const Teabox& box) {
    int word = 0;
    // Reads 20 bits although a frame's word has 16, so a sign that spread into the upper bits
    // would show.
    for (int bit = 0; bit < 20; ++bit) word |= static_cast<int>(box.digital(bit)) << bit;
    return word;
}

TEST(Teabox, DecodesFramesAndPassesThemOn) {
    Teabox box;
    EXPECT_EQ(feed(box, sensor_frame(0x1235)), sensor_frame(0x1235));
    for (int channel = 0; channel < 8; ++channel) EXPECT_EQ(box.analog(channel), (channel + 1) / 16.0);
    // Numbers out of range fall back to the nearest channel or bit; bit 0 of 0x1235 is 1.
    EXPECT_EQ(box.analog(-2), box.analog(0));
    EXPECT_EQ(box.analog(12), box.analog(7));
    EXPECT_EQ(word_of(box), 0x1235);
    EXPECT_EQ(box.digital(-1), 1);

    // A word with its top bit set counts once the next marker has come.
    feed(box, sensor_frame(static_cast<int16_t>(0x8421)));
    EXPECT_EQ(word_of(box), 0x1235);
    box.tick(-1);
    EXPECT_EQ(word_of(box), 0x8421);
}

TEST(Teabox, StaysInStepWithoutMarkers) {
    Teabox box;
    feed(box, sensor_frame(1));
    Samples unmarked = sensor_frame(6);
    // Without the marker the box must find the start of the frame by counting samples.
    unmarked[0] = 0.5;
    feed(box, unmarked);
    EXPECT_EQ(word_of(box), 6);
    EXPECT_EQ(box.analog(0), 1 / 16.0);
}

}  // namespace
}  // namespace murvo::test
