/*
 * Drives DelayP and Dyno with short known signals and compares the output with values worked out
 * by hand or from a formula. DelayP takes the time as an argument of its tick, so the tests wrap
 * it in a struct that keeps the clock: a delay is set at the current time and acts from the next
 * tick on. The Dyno tests choose a preset first and override single settings after it.
 */
#include "support/captured_output.h"
#include "ugen/effects/delayp.h"
#include "ugen/effects/dyno.h"
#include "ugen/ticks.h"

namespace murvo::test {
namespace {

/// A delay with the clock that the machine would give it.
struct ClockedDelay {
    float tick(float in) { return line.tick(in, ++now); }
    void glideTo(double delay) { line.setDelay(delay, now); }
    // The silent tick uses up the change, so later input meets the new delay and not the jump
    // towards it.
    void settleAt(double delay) {
        glideTo(delay);
        tick(0);
    }

    DelayP line;
    double now = 0;
};

TEST(DelayP, DelaysByWholeAndFractionalSamples) {
    // Delays wrap at the maximum of 5: -1 acts as 4, and 5 as 0. For 1.25 the third output is 0.25
    // * 1 + 0.75 * 2 = 1.75.
    const std::pair<double, Samples> cases[] = {
        {0, {1, 2, 0, 0, 0, 0}},  {3, {0, 0, 0, 1, 2, 0}}, {1.25, {0, 0.75, 1.75, 0.5, 0, 0}},
        {-1, {0, 0, 0, 0, 1, 2}}, {5, {1, 2, 0, 0, 0, 0}},
    };
    for (const auto& [samples, expected] : cases) {
        ClockedDelay delay;
        delay.line.setMax(5);
        delay.settleAt(samples);
        EXPECT_EQ(feed(delay, {1, 2, 0, 0, 0, 0}), expected) << samples;
    }
}

TEST(DelayP, AGlideBendsThePitch) {
    // The write head moves 1.25 or 0.8 slots for each sample, which stretches or squeezes the tone.
    for (const double speed : {1.25, 0.8}) {
        ClockedDelay delay;
        delay.settleAt(5000);
        delay.line.setWindow(20000);
        delay.glideTo(5000 + (speed - 1) * 20000);
        Samples tone(20000);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(kTwoPi * 500 * i / g_srate);
        const Samples out = feed(delay, tone);

        // The first half is left out because the line starts with silence. A full sine over 10000
        // samples has magnitude 5000; a speed of 1.25 turns 500 Hz into 400 Hz at a level of
        // exp(-0.1725), about 0.84.
        const double level = magnitude_at(Samples(out.end() - 10000, out.end()), 500 / speed) / 5000;
        EXPECT_NEAR(level, std::exp(-0.69 * std::max(speed - 1, 0.0)), 0.005) << speed;
        EXPECT_EQ(delay.line.delay(), 5000 + (speed - 1) * 20000);
    }
}

TEST(DelayP, AFastHeadWritesBackwardsOrNotAtAll) {
    ClockedDelay delay;
    delay.settleAt(6);
    delay.glideTo(3);
    // From slot 5 back to slot 3, at half the level: slot 4 lies half way between the two inputs.
    EXPECT_THAT(feed(delay, {8, 8, 0, 0, 0, 0}), SoundsLike({0, 0, 0, 0, 8 + 4 * std::exp(-0.69f), 0}));

    // With no settling tick the impulse meets the jump itself, and nothing of it is written.
    ClockedDelay jumping;
    jumping.glideTo(24);
    EXPECT_EQ(feed(jumping, impulse(100)), Samples(100, 0));
}

TEST(DelayP, RefusesALineThatWouldFillTheMemory) {
    const double minute = 60 * g_srate;
    DelayP line;
    line.setMax(30 * minute);
    line.setMax(300 * minute);
    EXPECT_EQ(line.max(), 30 * minute);
}

TEST(DelayP, SurvivesWildTimes) {
    CapturedOutput output;
    for (const double wild : kWildValues) {
        ClockedDelay delay;
        delay.line.setMax(wild);
        EXPECT_EQ(delay.line.max(), 2 * g_srate) << wild;
        delay.glideTo(wild);
        feed(delay, Samples(10, 1));
        delay.line.setMax(4);
        delay.settleAt(1);
        // Ten silent samples overwrite the four-sample line, whatever the wild glide left in it.
        feed(delay, Samples(10, 0));
        EXPECT_EQ(feed(delay, {1, 0, 0}), (Samples{0, 1, 0})) << wild;
    }
}

/// Where the envelope of a steady level settles: the release pulls at it even while it rises.
double settled(const Dyno& dyno, double level) {
    // At rest the rise, attack * (level - envelope), equals the fall, release * envelope; solved
    // for the envelope this gives the result.
    const double attack = 1 - std::exp(-2.2 / dyno.attackTime()),
                 release = 1 - std::exp(-2.2 / dyno.releaseTime());
    return level * attack / (attack + release);
}

TEST(Dyno, PresetsBendTheLevelAboutTheirThreshold) {
    const struct {
        void (Dyno::*preset)();
        float level;
        double thresh, slope;
    } cases[] = {
        {&Dyno::limit, -1, 0.5, 0.1},
        {&Dyno::limit, 0.4, 0.5, 1},
        {&Dyno::compress, 2, 0.5, 0.5},
        {&Dyno::expand, 1, 0.5, 2},
        {&Dyno::gate, 0.05, 0.1, 1e8},
        {&Dyno::gate, 0.5, 0.1, 1},
        {&Dyno::duck, 1, 0.1, /* deaf to its input */ 1},
    };
    for (const auto& [preset, level, thresh, slope] : cases) {
        Dyno dyno;
        (dyno.*preset)();
        // For an envelope of 1 under limit this is 2 to the power -0.9, about 0.54; a slope of 1
        // leaves the level alone.
        const double gain = std::pow(settled(dyno, std::fabs(level)) / thresh, slope - 1);
        EXPECT_NEAR(feed(dyno, Samples(20000, level)).back(), level * gain, 1e-5) << level << " " << slope;
    }
}

TEST(Dyno, EnvelopeFollowsTheSideInputAtTheAttackAndReleaseRates) {
    // With these slopes and threshold the gain is the envelope.
    Dyno dyno;
    dyno.duck();
    dyno.setThresh(1);
    dyno.setSlopeBelow(2);
    dyno.setAttackTime(100);
    // An infinite time makes the release rate 0, so the next 100 samples show the attack alone.
    dyno.setReleaseTime(kInfinity);
    dyno.setSideInput(0.5);
    const float risen = feed(dyno, Samples(100, 1)).back();
    EXPECT_NEAR(risen, 0.5 * (1 - std::exp(-2.2)), 1e-6);

    dyno.setSideInput(0);
    dyno.setReleaseTime(200);
    EXPECT_NEAR(feed(dyno, Samples(200, 1)).back(), risen * std::exp(-2.2), 1e-6);
    feed(dyno, Samples(7000, 1));
    EXPECT_EQ(dyno.tick(1), 0.0) << "the envelope sinks towards the denormals";
}

}  // namespace
}  // namespace murvo::test
