/*
 * Checks Envelope and ADSR by comparing the exact values of successive ticks. The fixture sets the
 * sample rate to 8, so a time of 0.25 s is two ticks and the steps are binary fractions that
 * compare equal without a tolerance. Tests go on using one envelope through several ramps, so the
 * expected values depend on the level and settings left by the steps before.
 */
#include "support/restore.h"
#include "toolkit/envelopes/adsr.h"
#include "toolkit/signals.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

/// At 8 frames per second the ramps are short and their steps exact.
struct Envelopes : testing::Test {
    Envelopes() { Zil::setSampleRate(8); }

    // Members are initialised before the constructor's body runs, so this is given g_srate ahead
    // of the call to setSampleRate(8).
    const test::Restore<double> rate_{g_srate};
};

TEST_F(Envelopes, EveryRampTakesTheSameTimeWhateverItsDistance) {
    Envelope ramp;
    ramp.setTime(0.5);
    ramp.keyOn();
    EXPECT_THAT(take(ramp, 5), ElementsAre(0.25, 0.5, 0.75, 1, 1));
    EXPECT_EQ(ramp.getState(), 0);
    // From 1 to -7 is a distance of 8 over the same four ticks, so the step becomes 2.
    ramp.setTarget(-7);
    EXPECT_THAT(take(ramp, 5), ElementsAre(-1, -3, -5, -7, -7));
    ramp.keyOff();
    EXPECT_THAT(take(ramp, 4), ElementsAre(-5.25, -3.5, -1.75, 0));
    ramp.setTime(0);
    // keyOn() returns to the target last set, here -7 and not 1, and a time of 0 gets there in one
    // tick.
    ramp.keyOn();
    EXPECT_EQ(ramp.tick(), -7);
}

TEST_F(Envelopes, ARateHoldsForOneRampAndBecomesTheTimeOfTheNext) {
    Envelope ramp;
    ramp.setValue(0.5);
    ramp.keyOn();
    // The remaining 0.5 at 0.25 a tick takes two ticks, which is 0.25 s. The release from 1 then
    // takes two ticks as well, in steps of 0.5.
    ramp.setRate(0.25);
    EXPECT_THAT(take(ramp, 2), ElementsAre(0.75, 1));
    ramp.keyOff();
    EXPECT_THAT(take(ramp, 2), ElementsAre(0.5, 0));

    // At rest a rate of 0 says nothing, and any other makes the next ramp a jump.
    ramp.setRate(0);
    EXPECT_EQ(ramp.getTime(), 0.25);
    ramp.setRate(0.001);
    ramp.keyOn();
    EXPECT_EQ(ramp.tick(), 1);
}

TEST_F(Envelopes, AnAdsrRunsThroughItsStages) {
    ADSR adsr;
    adsr.setAllTimes(0.25, 0.5, 0.5, 0.25);
    adsr.keyOn();
    EXPECT_THAT(take(adsr, 7), ElementsAre(0.5, 1, 0.875, 0.75, 0.625, 0.5, 0.5));
    EXPECT_EQ(adsr.getState(), ADSR::SUSTAIN);
    adsr.keyOff();
    EXPECT_THAT(take(adsr, 3), ElementsAre(0.25, 0, 0));
    EXPECT_EQ(adsr.getState(), ADSR::DONE);

    adsr.setDecayTime(0);
    adsr.setSustainLevel(0.25);
    adsr.keyOn();
    // With no decay time, the tick that would reach the peak of 1 gives the sustain level instead.
    EXPECT_THAT(take(adsr, 2), ElementsAre(0.5, 0.25));
}

TEST_F(Envelopes, ANewAdsrSustainsUnkeyedUnlessItIsFinished) {
    EXPECT_THAT(take(ADSR(), 3), ElementsAre(0, 0.5, 0.5));
    ADSR adsr;
    adsr.finish();
    EXPECT_THAT(take(adsr, 3), ElementsAre(0, 0, 0));
}

TEST_F(Envelopes, AStageGivenAsATimeKeepsThatTimeAndOneGivenAsARateThatRate) {
    ADSR adsr;
    adsr.setAllTimes(1, 2, 0.5, 0.25);
    adsr.setValue(3);
    adsr.keyOff();
    // Two ticks of release from 3, as from any other level: the step follows the distance.
    EXPECT_THAT(take(adsr, 2), ElementsAre(1.5, 0));
    // The decay distance is 1, then 0.25, then 0. The times must survive even the last, where a
    // rate worked out from the distance would be 0.
    for (double level : {0.0, 0.75, 1.0}) {
        adsr.setSustainLevel(level);
        EXPECT_THAT((Signal{adsr.getAttackTime(), adsr.getDecayTime(), adsr.getReleaseTime()}),
                    IsNear({1, 2, 0.25}));
    }

    adsr.setDecayRate(0.5);
    adsr.setReleaseRate(1);
    adsr.setValue(4);
    adsr.setTarget(3);
    EXPECT_THAT(take(adsr, 3), ElementsAre(3.5, 3, 3));
    adsr.keyOff();
    EXPECT_THAT(take(adsr, 3), ElementsAre(2, 1, 0));
    adsr.setTarget(0.25);
    // The attack time of 1 s is for a rise from 0 to 1, so it moves 1/8 a tick and covers 0.25 in
    // two.
    EXPECT_THAT(take(adsr, 4), ElementsAre(0.125, 0.25, 0.25, 0.25));
}

TEST_F(Envelopes, ADecayToALevelAboveOneArrives) {
    ADSR adsr;
    adsr.setDecayTime(0.25);
    adsr.setValue(3);
    // The level lies above 1, so a step derived from 1 minus the level would be negative and lead
    // away from it.
    adsr.setTarget(2);
    EXPECT_THAT(take(adsr, 3), ElementsAre(2.5, 2, 2));
}

TEST_F(Envelopes, APercussiveAdsrWithNoReleaseSoundsAgain) {
    ADSR adsr;
    adsr.setAllTimes(0.25, 0.25, 0, 0);
    // The second note shows that a release of no length leaves the envelope ready to be keyed
    // again.
    for (int note = 0; note < 2; ++note) {
        adsr.keyOn();
        EXPECT_THAT(take(adsr, 3), ElementsAre(0.5, 1, 0.5));
        adsr.keyOff();
        EXPECT_EQ(adsr.tick(), 0);
    }
}

TEST_F(Envelopes, ANanDoesNotOutlastTheNextRamp) {
    Envelope ramp;
    ADSR adsr;
    // The cast gives both list elements one type, without which the list's type cannot be deduced.
    // Comparisons with a NaN are false, so a ramp that stepped on from one would never see its
    // target reached.
    for (Envelope* envelope : {&ramp, static_cast<Envelope*>(&adsr)}) {
        envelope->setValue(kNaN);
        envelope->keyOn();
        EXPECT_EQ(envelope->tick(), 1);
    }
}

}  // namespace
}  // namespace murvo::zil
