/*
 * Measures noise by its spectrum, its range and its bit patterns. Tests of pink and white compare
 * the power of two octaves, while those of flip and xor turn samples back into the integers behind
 * them.
 */
#include "ugen/basic/noise.h"

#include <algorithm>
#include <numeric>

#include "ugen/ticks.h"

namespace murvo::test {
namespace {

CNoise noise_of(std::string_view mode) {
    CNoise noise;
    noise.setMode(mode);
    return noise;
}

/// The mean power of 200 frequencies across the octave above `hz`, in dB.
double density(const Samples& signal, double hz) {
    double power = 0;
    for (int i = 0; i < 200; ++i) power += std::pow(magnitude_at(signal, hz + hz * i / 200), 2);
    return 10 * std::log10(power / 200);
}

// Undoes the scaling to -1..1: -1 gives 0 and 1 gives kRandomMax.
uint32_t pattern_of(double sample) {
    return std::llround((sample + 1) / 2 * kRandomMax);
}

TEST(Noise, WhiteIsFlatAndFillsTheRange) {
    Noise noise;
    const Samples out = play(noise, 44100);
    EXPECT_NEAR(density(out, 200) - density(out, 3200), 0, 1.5);
    EXPECT_NEAR(std::ranges::min(out), -1, 1e-3);
    EXPECT_NEAR(std::ranges::max(out), 1, 1e-3);
    EXPECT_NEAR(std::accumulate(out.begin(), out.end(), 0.0) / out.size(), 0, 0.02);
}

TEST(Noise, PinkIsTheDefaultAndFallsByThreeDecibelsAnOctave) {
    // Mode names are case-sensitive, and an unknown one leaves the default. From 200 to 3200 Hz
    // are four octaves, so 4 * 3 = 12 dB.
    CNoise noise = noise_of("White");
    const Samples out = play(noise, 44100);
    EXPECT_NEAR(density(out, 200) - density(out, 3200), 12, 1.5);

    noise.setMode("white");
    const Samples white = play(noise, 44100);
    EXPECT_NEAR(density(white, 200) - density(white, 3200), 0, 1.5);
}

TEST(Noise, FlipChangesOneBitAtATime) {
    uint32_t seen = 0;
    for (int i = 0; i < 1000; ++i) {
        // A new noise starts with no bits set, so its first sample shows the one bit that was
        // flipped.
        const uint32_t pattern = pattern_of(noise_of("flip").tick());
        ASSERT_TRUE(std::has_single_bit(pattern)) << pattern;
        seen |= pattern;
    }
    EXPECT_EQ(seen, 0x7FFFFFFFu);
}

TEST(Noise, XorFlipsEveryBitOrNoneAtTheEndsOfItsProbability) {
    CNoise noise = noise_of("xor");
    for (const double certain : {1.0, 1e30}) {
        noise.setFlipProbability(certain);
        // Four flips of all bits end at the pattern 0 again, from which the next round and the
        // hold at -1 start.
        EXPECT_EQ(play(noise, 4), (Samples{1, -1, 1, -1}));
    }
    noise.setFlipProbability(-1);
    EXPECT_EQ(play(noise, 3), Samples(3, -1));
}

TEST(Noise, EveryModeStaysInRangeWhateverCameBefore) {
    // One object runs through the modes, so state left by one could push the next out of range; a
    // bound of 0 means silence.
    CNoise noise;
    for (const std::string_view mode : {"pink", "flip", "pink", "xor", "pink", "brown", "fbm"}) {
        noise.setMode(mode);
        const float bound = mode == "brown" || mode == "fbm" ? 0 : mode == "pink" ? 0.7 : 1;
        for (const float sample : play(noise, 1000)) ASSERT_LE(std::fabs(sample), bound) << mode;
    }
}

}  // namespace
}  // namespace murvo::test
