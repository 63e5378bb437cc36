/*
 * Checks how three delay lines place samples in time and how they treat settings out of range.
 * Several tests measure with a ramp, whose output trails its input by exactly the line's delay.
 * Others compare impulse responses with values worked out by hand. A test that provokes complaints
 * starts capturing output before the offending call.
 */
#include "toolkit/delays/delay.h"
#include "toolkit/delays/delay_a.h"
#include "toolkit/delays/delay_l.h"
#include "toolkit/signals.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

/// The delay at low frequencies: how far the line's output lags behind a ramp, once it has settled.
double lag(auto&& line) {
    // With a delay of 10 the output at time 200 is 190, which gives 10. A line passed by name
    // keeps the ramp's samples afterwards.
    double out = 0;
    for (int i = 0; i <= 200; ++i) out = line.tick(i);
    return 200 - out;
}

TEST(DelayLines, GiveEveryDelayFromEveryPositionOfTheRing) {
    for (int start = 0; start < 12; ++start) {
        const auto measure = [&](auto line, auto delay) {
            // The silent samples move the ring on by `start` places before the delay is set.
            run(line, Signal(start));
            line.setDelay(delay);
            EXPECT_NEAR(lag(line), delay, 1e-9) << "from position " << start;
        };
        for (long delay = 0; delay <= 10; ++delay) measure(Delay(0, 10), delay);
        for (double delay = 0; delay <= 10; delay += 0.25) measure(DelayL(0, 10), delay);
        for (double delay = 0.5; delay <= 10; delay += 0.25) measure(DelayA(1, 10), delay);
    }
}

TEST(DelayLines, InterpolateLinearlyOrWithAnAllpass) {
    EXPECT_THAT(impulse_response(DelayL(2.5, 8), 5), IsNear({0, 0, 0.5, 0.5, 0}));
    // Nine whole samples, and 1.25 from the allpass.
    const double c = -0.25 / 2.25;
    // An allpass delay of 1.25 gives c = (1 - 1.25) / (1 + 1.25) = -1/9, so samples 9 to 11 are
    // about -0.111, 0.988 and 0.110.
    EXPECT_THAT(impulse_response(DelayA(10.25, 20), 12),
                IsNear({0, 0, 0, 0, 0, 0, 0, 0, 0, c, 1 - c * c, -c * (1 - c * c)}));
}

TEST(DelayLines, NextOutForetellsTheTickEvenAcrossAChangeOfDelay) {
    const auto check = [](auto line) {
        run(line, {1, 2, 4, 8, 16});
        const double next = line.nextOut();
        // At a delay of 3.5 the foretold sample lies halfway between 2 and 4, so it is 3. The tick
        // must still return it, though a delay of 1 would give 16.
        line.setDelay(1);
        EXPECT_EQ(line.tick(0), next);
    };
    check(DelayL(3.5, 8));
    check(DelayA(3.3, 8));
}

TEST(DelayLines, UseTheNearestDelayThatTheyCanGive) {
    CapturedOutput output;
    EXPECT_EQ(lag(Delay(11, 10)), 10);
    EXPECT_EQ(lag(Delay(-1, 10)), 0);
    EXPECT_EQ(lag(DelayL(10.5, 10)), 10);
    EXPECT_EQ(lag(DelayL(-0.25, 10)), 0);
    EXPECT_NEAR(lag(DelayA(0.2, 10)), 0.5, 1e-9);
    DelayA refused(1e7, 10);
    EXPECT_EQ(refused.getDelay(), 10);
    EXPECT_EQ(lag(refused), 11);
    EXPECT_THAT(drain(output),
                ElementsAre("[murvo](via ZIL): Delay: setDelay(11) too big!",
                            "[murvo](via ZIL): Delay: setDelay(-1) less than zero!",
                            "[murvo](via ZIL): DelayL: setDelay(10.5) too big!",
                            "[murvo](via ZIL): DelayL: setDelay(-0.25) less than zero!",
                            "[murvo](via ZIL): DelayA: setDelay(0.2) less than 0.5 not possible!",
                            "[murvo](via ZIL): DelayA: setDelay(1e+07) too big!"));
}

TEST(DelayLines, KeepWhatTheyHaveForNanOrAnEndlessRing) {
    CapturedOutput output;
    const auto check = [](auto line) {
        line.setDelay(kNaN);
        EXPECT_FALSE(line.set(1, DelayRing::kLongestMaxDelay + 1));
        EXPECT_NEAR(lag(line), 3.5, 1e-9);
        EXPECT_TRUE(line.set(0, -5));
        EXPECT_EQ(line.getMaxDelay(), 0);
        for (double delay : kWildValues) {
            line.setDelay(delay);
            // The ramp left samples of up to 200 in the line, so the bound also catches an old one
            // coming back.
            EXPECT_LT(peak(run(line, Signal(4, 1))), 2);
        }
    };
    check(DelayL(3.5, 8));
    check(DelayA(3.5, 8));
}

TEST(Delay, ShowsWhatIsOnItsWay) {
    Delay line(3, 3);
    run(line, {9, 9, 1, 2, 3});
    // Only the last three samples are still in the line: 1 + 4 + 9 = 14.
    EXPECT_EQ(line.energy(), 14);
    EXPECT_EQ(line.nextOut(), 1);

    CapturedOutput output;
    // Position 1 is the newest sample and 3 the oldest; positions outside give the nearest end.
    EXPECT_THAT((Signal{line.contentsAt(1), line.contentsAt(2), line.contentsAt(-1), line.contentsAt(4)}),
                ElementsAre(3, 2, 3, 1));
    EXPECT_THAT(drain(output), ElementsAre("[murvo](via ZIL): Delay: contentsAt(4294967295) too small!",
                                           "[murvo](via ZIL): Delay: contentsAt(4) too big!"));
    line.clear();
    EXPECT_EQ(line.energy(), 0);
    EXPECT_EQ(lag(line), 3);
}

}  // namespace
}  // namespace murvo::zil
