/*
 * Runs the noise, modulation, table and pulse generators on their own and compares them with
 * formulas, as samples or as spectra. Making Noise with a number gives the same values as seeding
 * the engine with it and then using a plain Noise. Tests of random sources therefore draw the
 * expected values first, seed again with the same number and only then run the source.
 */
#include <numeric>
#include <set>

#include "toolkit/signals.h"
#include "toolkit/sources/blit.h"
#include "toolkit/sources/excitation_tables.h"
#include "toolkit/sources/modulate.h"

namespace murvo::zil {
namespace {

TEST(Noise, IsUniformAndFollowsTheEnginesSeed) {
    const Signal noise = take(Noise(7), 50000);
    EXPECT_NEAR(peak(noise), 0.9995, 0.0005);
    // Uniform noise between -1 and 1 has a mean of 0 and a mean square of 1/3. With 50000 samples
    // the mean strays by about 0.0026, well within the tolerance.
    EXPECT_NEAR(std::reduce(noise.begin(), noise.end()) / noise.size(), 0, 0.01);
    EXPECT_NEAR(std::inner_product(noise.begin(), noise.end(), noise.begin(), 0.0) / noise.size(), 1 / 3.0,
                0.01);

    // Making a source must not disturb the sequence.
    seed_random(7);
    Modulate unused;
    EXPECT_EQ(take(Noise(), noise.size()), noise);

    // In 200 draws each of the three values is practically certain to appear, and a 3 would show
    // that the upper bound is included.
    std::set<int> dice, floors;
    for (int i = 0; i < 200; ++i) {
        dice.insert(my_random(3));
        floors.insert(static_cast<int>(std::floor(float_random(3))));
    }
    EXPECT_THAT(dice, testing::ElementsAre(0, 1, 2));
    EXPECT_EQ(floors, dice);
}

TEST(SubNoise, HoldsEachValueForItsRate) {
    const Signal draws = take(Noise(3), 3);
    const double a = draws[0], b = draws[1], c = draws[2];
    seed_random(3);
    SubNoise held(3);
    EXPECT_EQ(take(held, 4), (Signal{a, a, a, b}));
    // The value b has been given once, and that counts towards the new rate of 2, so one more b
    // comes before c.
    held.setRate(2);
    EXPECT_EQ(take(held, 3), (Signal{b, c, c}));

    // The first tick must draw a value even at the longest rate, not wait for the count to run
    // out.
    SubNoise longest(INT32_MAX);
    EXPECT_NE(longest.tick(), 0);
}

TEST(Modulate, AddsSmoothedRandomStepsToAVibrato) {
    const Signal steps = take(Noise(5), 2);
    Signal expected;
    double drift = 0;
    for (int i = 0; i < 660; ++i) {
        // A new step arrives every 330 samples and is approached by a thousandth of the distance
        // per sample; 660 samples cover two steps.
        drift += 0.001 * (0.05 * steps[i / 330] - drift);
        expected.push_back(0.04 * std::sin(kTwoPi * 6 * i / 44100) + drift);
    }
    seed_random(5);
    Modulate modulate;
    EXPECT_THAT(take(modulate, 660), IsNear(expected, 1e-6));
    modulate.reset();
    EXPECT_EQ(modulate.lastOut(), 0);
}

TEST(ExcitationTables, FollowTheirCurves) {
    // The jet follows x * (x * x - 1), so 0.5 gives -0.375, while 1.5 would give 1.875 and is
    // limited to 1. The reed follows 0.6 - 0.8 * x with the same limits.
    EXPECT_THAT(run(JetTabl(), {0, 0.5, 1.5, -1.5}), IsNear({0, -0.375, 1, -1}));
    EXPECT_THAT(run(ReedTabl(), {0, 0.5, -1, 3}), IsNear({0.6, 0.2, 1, -1}));
    EXPECT_THAT(run(BowTabl(), {0, 2.5, 10, -10}), IsNear({1, 1, std::pow(1.75, -4), std::pow(1.75, -4)}));

    BowTabl bow;
    bow.setOffset(1);
    bow.setSlope(5);
    // The offset comes before the slope: (-0.75 + 1) * 5 = 1.25, plus 0.75 is 2, and 2 to the
    // power of -4 is 1/16.
    EXPECT_NEAR(bow.tick(-0.75), 1 / 16.0, 1e-12);
}

TEST(Blit, IsASumOfEqualHarmonics) {
    for (int wanted : {0, 3}) {
        Blit blit;
        blit.setHarmonics(wanted);
        blit.setPhase(0.25);
        // Zero asks for as many harmonics as fit below half the sample rate: 22050 / 220 is just
        // over 100.
        const int harmonics = wanted ? wanted : 100;
        for (int i = 0; i < 500; ++i) {
            double sum = 1;
            for (int h = 1; h <= harmonics; ++h) sum += 2 * std::cos(kTwoPi * h * (0.25 + 220.0 * i / 44100));
            ASSERT_NEAR(blit.tick(), sum / (2 * harmonics + 1), 1e-9) << i;
        }
        blit.reset();
        EXPECT_EQ(blit.tick(), 1);
    }
}

/// The amplitudes of DC and the first four harmonics of 220 Hz, once the start has died away.
Signal spectrum(BLT&& oscillator) {
    take(oscillator, 22050);
    const Signal second = take(oscillator, 44100);
    Signal amplitudes;
    // Over one whole second each harmonic completes its periods, and a sine of amplitude 1
    // measures half the sample count, 22050.
    for (int h = 0; h <= 4; ++h) amplitudes.push_back(magnitude_at(second, 220 * h) / 22050);
    return amplitudes;
}

TEST(Blit, IntegratesToASawtoothOrASquareOfHeightOne) {
    EXPECT_THAT(spectrum(BlitSaw()),
                IsNear({0, 1 / kPi, 1 / (2 * kPi), 1 / (3 * kPi), 1 / (4 * kPi)}, 0.005));
    EXPECT_THAT(spectrum(BlitSquare()), IsNear({0, 2 / kPi, 0, 2 / (3 * kPi), 0}, 0.005));
}

TEST(Blit, TheIntegratorsStartFromThePeakOfAnImpulse) {
    BlitSaw saw(441);
    saw.setHarmonics(2);
    // At 441 Hz a period has 100 samples, so two harmonics give an impulse of 5 / 100 = 0.05. The
    // integrator starts at minus half of that, and 1 / 100 is taken off per sample. After a reset
    // it starts from zero, so the 0.025 is gone.
    EXPECT_NEAR(saw.tick(), 0.05 - 0.025 - 0.01, 1e-12);
    saw.reset();
    EXPECT_NEAR(saw.tick(), 0.05 - 0.01, 1e-12);

    BlitSquare square(441);
    EXPECT_NEAR(square.tick(), 1, 1e-12);
    square.reset();
    square.setPhase(1);
    EXPECT_NEAR(square.tick(), -1, 1e-12);
}

}  // namespace
}  // namespace murvo::zil
