/*
 * Plays the oscillators at periods of a few samples, where the expected values can be written out,
 * and compares most of them exactly. A tick gives the value at the current phase and then moves
 * the phase on. The sync mode decides whether the input replaces the frequency, is added to it or
 * sets the phase.
 */
#include "ugen/oscillators/oscillators.h"

#include "ugen/ticks.h"

namespace murvo::test {
namespace {

template <class Oscillator>
Oscillator with_period(double samples) {
    Oscillator oscillator;
    oscillator.setFreq(g_srate / samples);
    return oscillator;
}

TEST(Sine, MatchesTheLibraryOverManyCycles) {
    for (double x = -3; x < 3; x += 1e-4) ASSERT_NEAR(sine_of_cycles(x), std::sin(kTwoPi * x), 4e-9) << x;
    EXPECT_NEAR(sine_of_cycles(1e9 + 0.25), 1, 4e-9);
}

TEST(Oscillators, DrawTheirWaveforms) {
    auto ramp = with_period<Osc>(4);
    // The ramp wraps only after it has passed 1, so it shows 1 where a new cycle begins.
    EXPECT_EQ(play(ramp, 6), (Samples{0, 0.25, 0.5, 0.75, 1, 0.25}));
    auto sine = with_period<SinOsc>(4);
    EXPECT_EQ(play(sine, 6), (Samples{0, 1, 0, -1, 0, 1}));
    auto triangle = with_period<TriOsc>(8);
    EXPECT_EQ(play(triangle, 9), (Samples{0, 0.5, 1, 0.5, 0, -0.5, -1, -0.5, 0}));
    auto saw = with_period<SawOsc>(8);
    EXPECT_EQ(play(saw, 8), (Samples{-0.5, -0.25, 0, 0.25, 0.5, 0.75, /* on the jump */ 0, -0.75}));
    auto pulse = with_period<PulseOsc>(4);
    EXPECT_EQ(play(pulse, 4), (Samples{1, 1, -1, -1}));
}

TEST(Oscillators, WidthShapesTheCycle) {
    auto triangle = with_period<TriOsc>(4);
    triangle.setWidth(0.25);
    // The peak lies a quarter into the cycle and the fall takes the other three, so one sample
    // drops 2 / 3.
    EXPECT_THAT(play(triangle, 4), SoundsLike({1, 1 / 3.0, -1 / 3.0, -1}));
    auto falling = with_period<SawOsc>(4);
    falling.setWidth(0.3);
    // The steps stay equal at 0.5, a plain falling saw: the width has chosen the direction.
    EXPECT_EQ(play(falling, 4), (Samples{0.5, 0, -0.5, -1}));
    auto pulse = with_period<PulseOsc>(4);
    pulse.setWidth(0.2);
    EXPECT_EQ(play(pulse, 4), (Samples{1, -1, -1, -1}));
}

TEST(Oscillators, FrequenciesBeyondTheSampleRateFoldBack) {
    // Whole cycles drop out: 1.25 and -3.75 both move the phase by 0.25 a sample. A frequency that
    // is not finite leaves it at 0.
    const std::pair<double, Samples> cases[] = {
        {-0.25, {0, 0.75, 0.5, 0.25, 0}}, {1.25, {0, 0.25, 0.5, 0.75, 1}}, {-3.75, {0, 0.25, 0.5, 0.75, 1}},
        {kInfinity, {0, 0, 0, 0, 0}},     {kNaN, {0, 0, 0, 0, 0}},
    };
    for (const auto& [cycles_per_sample, expected] : cases) {
        Osc ramp;
        ramp.setFreq(cycles_per_sample * g_srate);
        EXPECT_EQ(play(ramp, 5), expected) << cycles_per_sample;
    }
}

TEST(Oscillators, InputSetsOrOffsetsTheFrequency) {
    SinOsc driven, modulated, reference;
    reference.setFreq(540);
    modulated.setFreq(440);
    modulated.setSync(Osc::kFrequencyOffset);
    const Samples expected = play(reference, 500);

    // An input of 540 as the frequency and one of 100 on top of 440 must give the same samples;
    // only the first changes freq().
    EXPECT_EQ(feed(driven, Samples(500, 540)), expected);
    EXPECT_EQ(driven.freq(), 540);
    EXPECT_EQ(feed(modulated, Samples(500, 100)), expected);
    EXPECT_EQ(modulated.freq(), 440);

    // An input that is not finite holds the phase for that sample and no longer.
    Osc ramp;
    const float back = -g_srate / 4;
    EXPECT_EQ(feed(ramp, {back, INFINITY, NAN, back, back}), (Samples{0, 0.75, 0.75, 0.75, 0.5}));
}

TEST(Oscillators, InputSetsThePhase) {
    auto ramp = with_period<Osc>(4);
    ramp.setSync(Osc::kPhase);
    EXPECT_EQ(feed(ramp, {1, -0.25, 1.5, 1.5}), (Samples{1, 0.75, 0.5, 0.5}));
    ramp.setSync(Osc::kFrequency);
    // The last input set the phase to 0.5, and the tick then added 0.25. SinOsc below keeps the
    // input as it came, neither wrapped nor moved on.
    EXPECT_EQ(ramp.phase(), 0.75);

    SinOsc sine;
    sine.setSync(Osc::kPhase);
    EXPECT_EQ(feed(sine, {0.25, -0.25, 7.25}), (Samples{1, -1, 1}));
    EXPECT_EQ(sine.phase(), 7.25);
}

}  // namespace
}  // namespace murvo::test
