/*
 * Checks the filters by what they do to short inputs and by their gain at chosen frequencies.
 * FilterZil, which takes coefficient arrays of any length, serves as the reference for the filters
 * with fixed coefficients. Gains are measured from an impulse response, and FormSwep is compared
 * with a BiQuad that is set by hand before every tick. Filters carry history from one tick to the
 * next, so the order of ticks, clear() and new coefficients matters throughout.
 */
#include "toolkit/filters/filter_zil.h"
#include "toolkit/filters/form_swep.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/filters/pole_zero.h"
#include "toolkit/filters/two_pole.h"
#include "toolkit/filters/two_zero.h"
#include "toolkit/signals.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

// The filter is taken by value, so measuring leaves the caller's history alone. The response must
// have died away within 8192 samples: at a pole radius of 0.99 what is left is about e to the -82.
double gain_at(auto filter, double hz) {
    return magnitude_at(impulse_response(filter, 8192), hz);
}

TEST(FilterZil, NormalisesByTheFirstDenominatorCoefficient) {
    EXPECT_THAT(run(FilterZil(), {0.25, -1}), IsNear({0.25, -1}));
    const double b[] = {2}, a[] = {2, 1};
    FilterZil filter(1, b, 2, a);
    // Dividing by a[0] = 2 leaves y = x - 0.5 * y1, where y1 is the output before: 1, then 1 -
    // 0.5, then 1 - 0.25.
    EXPECT_THAT(run(filter, {1, 1, 1}), IsNear({1, 0.5, 0.75}));
    filter.clear();
    filter.setGain(2);
    EXPECT_THAT(run(filter, {1, 1}), IsNear({2, 1}));
    EXPECT_EQ(filter.lastOut(), 1);
}

TEST(FilterZil, KeepsItsHistoryAsLongAsTheOrderStays) {
    const double halves[] = {0.5, 0.5, 0.5};
    FilterZil filter;
    filter.setNumerator(2, halves);
    EXPECT_EQ(filter.tick(1), 0.5);
    filter.setNumerator(2, halves);
    // The input before is still remembered, so this gives 0.5 + 0.5.
    EXPECT_EQ(filter.tick(1), 1);
    filter.setNumerator(3, halves);
    // Three coefficients change the order and drop the history. Had it been kept, the result would
    // be 1.5.
    EXPECT_EQ(filter.tick(1), 0.5);
}

TEST(FilterZil, RefusesBadCoefficientsBeforeChangingAnything) {
    const double five[] = {5}, zero[] = {0};
    CapturedOutput output;
    FilterZil filter;
    EXPECT_THROW(filter.setCoefficients(0, five, 1, five), ZilError);
    EXPECT_THROW(filter.setCoefficients(1, five, 1, zero), ZilError);
    EXPECT_THROW(filter.setNumerator(-1, five), ZilError);
    EXPECT_THROW(filter.setDenominator(0, five), ZilError);
    EXPECT_THAT(drain(output), ElementsAre("[murvo](via Filter): nb (0) and na (1) must be >= 1!",
                                           "[murvo](via Filter): a[0] coefficient cannot == 0!",
                                           "[murvo](via Filter): nb (-1) must be >= 1!",
                                           "[murvo](via Filter): na (0) must be >= 1!"));
    // The new filter still passes its input through, so none of the four refused calls left a part
    // of its arguments behind.
    EXPECT_EQ(filter.tick(3), 3);
}

/// Sets the coefficients that the filter has, and compares it with the general one, before and after `clear`.
template <class Filter>
void expect_same_as_general_filter() {
    Filter filter;
    Signal b{0.7}, a{1};
    filter.setB0(b[0]);
    // A filter without this setter skips the line, and the general filter gets a shorter array.
    // The test must sit in a template, since elsewhere an invalid call inside `requires` is an
    // error and not false. Going up by index keeps each value at its own delay.
    if constexpr (requires { filter.setB1(0); }) filter.setB1(b.emplace_back(-0.3));
    if constexpr (requires { filter.setB2(0); }) filter.setB2(b.emplace_back(0.2));
    if constexpr (requires { filter.setA1(0); }) filter.setA1(a.emplace_back(-0.6));
    if constexpr (requires { filter.setA2(0); }) filter.setA2(a.emplace_back(0.4));
    FilterZil general(b.size(), b.data(), a.size(), a.data());
    filter.setGain(1.5);
    general.setGain(1.5);

    const Signal input{1, -2, 0.5, 0, 0, 3, 1};
    const Signal expected = run(general, input);
    EXPECT_THAT(run(filter, input), IsNear(expected));
    filter.clear();
    EXPECT_EQ(filter.lastOut(), 0);
    // Equal results a second time show that clear() removes the history but keeps the coefficients
    // and the gain.
    EXPECT_THAT(run(filter, input), IsNear(expected));
}

TEST(FixedFilters, ComputeTheDifferenceEquationOfTheirCoefficients) {
    expect_same_as_general_filter<OnePole>();
    expect_same_as_general_filter<OneZero>();
    expect_same_as_general_filter<TwoPole>();
    expect_same_as_general_filter<TwoZero>();
    expect_same_as_general_filter<PoleZero>();
    expect_same_as_general_filter<BiQuad>();
}

TEST(FixedFilters, StartWithTheirDefaultResponses) {
    // These are the values of b0 = 0.1 with a pole at 0.9.
    EXPECT_THAT(impulse_response(OnePole(), 3), IsNear({0.1, 0.09, 0.081}));
    EXPECT_THAT(impulse_response(OneZero(), 3), IsNear({0.5, 0.5, 0}));
    for (const Signal& response : {impulse_response(TwoPole(), 3), impulse_response(TwoZero(), 3),
                                   impulse_response(PoleZero(), 3), impulse_response(FormSwep(), 3)}) {
        EXPECT_THAT(response, IsNear({1, 0, 0}));
    }
}

TEST(FixedFilters, PlacedPolesAndZerosHaveAPeakGainOfOne) {
    // A positive pole peaks at 0 Hz and a negative one at half the sample rate, 22050 Hz. For a
    // zero it is the other way round.
    EXPECT_NEAR(gain_at(OnePole(0.8), 0), 1, 1e-6);
    EXPECT_NEAR(gain_at(OnePole(-0.5), 22050), 1, 1e-6);
    EXPECT_NEAR(gain_at(OneZero(0.8), 22050), 1, 1e-6);
    EXPECT_NEAR(gain_at(OneZero(-0.5), 0), 1, 1e-6);

    TwoPole resonance;
    resonance.setResonance(1000, 0.99, true);
    EXPECT_NEAR(gain_at(resonance, 1000), 1, 1e-5);

    for (double hz : {3000.0, 18000.0}) {
        TwoZero notch;
        // A radius of 1 puts the zeros on the unit circle, which makes the gain at the notch
        // exactly 0. The peak lies at the end of the spectrum farther from the notch: 22050 Hz for
        // 3000, 0 Hz for 18000.
        notch.setNotch(hz, 1);
        EXPECT_NEAR(gain_at(notch, hz), 0, 1e-6);
        EXPECT_NEAR(std::max(gain_at(notch, 0), gain_at(notch, 22050)), 1, 1e-6);
    }

    BiQuad biquad;
    biquad.setResonance(2000, 0.99, true);
    EXPECT_NEAR(gain_at(biquad, 2000), 1, 1e-3);
    EXPECT_NEAR(gain_at(biquad, 0), 0, 1e-6);
    biquad.setEqualGainZeroes();
    // These zeros come without the normalisation, so the resonance shows its own gain, 2 / 0.0199
    // or about 100.5.
    EXPECT_NEAR(gain_at(biquad, 2000), 2 / (1 - 0.99 * 0.99), 0.1);
    biquad.setNotch(5000, 1);
    EXPECT_NEAR(gain_at(biquad, 5000), 0, 1e-4);
}

TEST(PoleZero, IsAnAllpassOrBlocksDc) {
    PoleZero filter;
    filter.setAllpass(0.5);
    for (double hz : {0.0, 700.0, 15000.0}) EXPECT_NEAR(gain_at(filter, hz), 1, 1e-6);
    filter.setBlockZero(0.99);
    // gain_at() worked on copies, so the filter starts this run at rest. A constant input decays
    // by 0.99 a sample.
    EXPECT_THAT(run(filter, {1, 1, 1}), IsNear({1, 0.99, 0.9801}));
}

TEST(FixedFilters, ReturnAValueOutOfRangeOnceAndThenStartFromSilence) {
    for (double input : {1e-16, 1e17, kInfinity}) {
        OnePole filter;
        // The default b0 of 0.1 scales the input. With the default pole of 0.9 the next tick would
        // give 0.09 times the input, or infinity for good, if the output were kept as history.
        EXPECT_EQ(filter.tick(input), 0.1 * input);
        EXPECT_EQ(filter.tick(0), 0);
    }
}

TEST(FormSwep, GlidesInStraightLinesAndLandsOnItsTarget) {
    FormSwep formant;
    formant.setStates(500, 0.9, 1);
    formant.setTargets(1000, 0.95, 2);
    // Half the way per tick, and the first tick already uses the halfway values 750, 0.925 and
    // 1.5. The third finds the sweep over.
    formant.setSweepRate(0.5);

    BiQuad steps;
    for (auto [hz, radius, gain] :
         {std::array{750.0, 0.925, 1.5}, {1000.0, 0.95, 2.0}, {1000.0, 0.95, 2.0}}) {
        steps.setResonance(hz, radius, true);
        steps.setGain(gain);
        EXPECT_NEAR(formant.tick(1), steps.tick(1), 1e-12);
    }
    EXPECT_FALSE(formant.isSweeping());
}

TEST(FormSwep, ASweepTakesItsTimeUnlessItIsEnded) {
    FormSwep formant;
    formant.setTargets(1000, 0.9, 1);
    run(formant, Signal(499));
    // The default rate covers 1/500 of the way per tick. From 0 to 1000 Hz that is 2 Hz, so 499
    // ticks reach 998 and one more lands on the target.
    EXPECT_NEAR(formant.getFrequency(), 998, 1e-9);
    formant.tick(0);
    EXPECT_EQ(formant.getFrequency(), 1000);

    formant.setTargets(2000, 0.9, 1);
    // Setting a resonance directly ends the sweep towards 2000, so the next tick does not move the
    // frequency.
    formant.setResonance(300, 0.5);
    formant.tick(0);
    EXPECT_EQ(formant.getFrequency(), 300);

    // No time means the whole way in one tick, a negative time gives a rate of 0, and one second
    // is 44100 ticks.
    for (auto [seconds, rate] : {std::pair{0.0, 1.0}, {-1.0, 0.0}, {1.0, 1 / 44100.0}}) {
        formant.setSweepTime(seconds);
        EXPECT_EQ(formant.getSweepRate(), rate);
    }
}

}  // namespace
}  // namespace murvo::zil
