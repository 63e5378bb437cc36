/*
 * Compares synthetic instruments with models built from the same toolkit parts, or with partials
 * and samples computed by hand. The tests that play make an instrument of their own, sound it
 * through note() or take(), and compare exact samples where the output is fixed, and pitch or
 * partials where it is not. The FM tests rest on tables whose neighbouring entries stand in a
 * fixed ratio.
 */
#include "instruments/listening.h"
#include "toolkit/instruments/fm/bee_three.h"
#include "toolkit/instruments/fm/fm_voices.h"
#include "toolkit/instruments/synths/resonate.h"
#include "toolkit/instruments/synths/simple.h"
#include "toolkit/instruments/synths/vorn.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

using Synths = InstrumentTest;

TEST_F(Synths, VornIsItsSamplesThroughTwoSweeps) {
    WvIn attack("special:mandpluk");
    attack.setRate(4450 * 0.01 * 440 / 44100);
    WaveLoop loop("special:impuls20");
    loop.setFrequency(440);
    OnePole smoother;
    ADSR envelope;
    envelope.setAllTimes(0.001, 1.5, 0.6, 0.25);
    envelope.keyOn();
    FormSwep first;
    first.setStates(2000, 0.9);
    first.setTargets(440, 0.949);
    first.setSweepRate(0.00005);
    FormSwep second = first;

    Signal expected(25000);
    for (double& sample : expected) {
        sample = smoother.tick(0.5 * attack.tick() + loop.tick()) * envelope.tick();
        // The second sweep is a copy of the first, made after its settings and before either has
        // run, so both start alike.
        sample = 3 * second.tick(first.tick(sample));
    }
    Vorn vorn;
    vorn.noteOn(1.0);
    EXPECT_THAT(take(vorn, expected.size()), IsNear(expected, 1e-9));
    // The samples taken are three times what lastOut() gives, so the factor is put back here.
    EXPECT_NEAR(3 * vorn.lastOut(), expected.back(), 1e-9);
}

TEST_F(Synths, VornHoldsThePitchAtWhichItsVibratoStopped) {
    Vorn vorn;
    vorn.setModulationSpeed(1);
    vorn.setModulationDepth(0.2);
    note(vorn, 440, 1.0, kSecond / 4);
    vorn.setModulationDepth(0);
    // A quarter of a second is the crest of a 1 Hz vibrato. There the depth of 0.2 has raised the
    // pitch by a tenth, 440 * 1.1 = 484, and it stays there.
    EXPECT_NEAR(cents(pitch_near(take(vorn, kSecond / 2), 470), 484), 0, 4);
}

TEST_F(Synths, SimpleMixesAPulseWithNoiseThroughItsFilter) {
    Simple simple;
    simple.controlChange(Simple::kPulseMix, 128);
    simple.controlChange(Simple::kBrightness, 64);
    simple.controlChange(Simple::kEnvelopeRate, 128);
    // At 441 Hz a period is 100 samples, and the three samples looked at are multiples of it. The
    // attack of 8820 samples at amplitude 0.5 gives 0.5 * 4401 / 8820 = 0.2495 at sample 4400.
    const Signal sound = note(simple, 441, 0.5, 8820);
    // A bare pulse at the top of each period, under an attack of 0.2 s.
    for (int i : {1000, 4400, 8000}) EXPECT_NEAR(sound[i], 0.5 * (i + 1) / 8820, 1e-6);
}

TEST_F(Synths, ResonateFiltersNoiseAndStaysStable) {
    Resonate resonate;
    resonate.setResonance(1000, 1.0);
    resonate.setNotch(-1, -1);
    resonate.setEqualGainZeroes();
    EXPECT_THAT(
        complaints(),
        ElementsAre("Resonate: setResonance radius parameter is greater than or equal to 1.0, which is "
                    "unstable!",
                    "Resonate: setNotch frequency parameter is less than zero!",
                    "Resonate: setNotch radius parameter is less than 0.0!"));
    EXPECT_NEAR(cents(pitch_near(take(resonate, kSecond / 4), 1000), 1000), 0, 12);
}

TEST_F(Synths, FmTablesFallInEqualSteps) {
    EXPECT_EQ(FM::gainTable[99], 1.0);
    // Five steps down from entry 99 make 0.7071, so one step is a factor of about 0.933.
    EXPECT_EQ(FM::gainTable[94], 0.7071068132560511);
    EXPECT_EQ(FM::sustainLevelTable[13], 0.49999182420099997);
    EXPECT_NEAR(FM::attackTimeTable[31], 8.498186 * std::pow(0.707101, 31), 1e-12);
}

TEST_F(Synths, FmOperatorsTakeARatioOrAFixedFrequency) {
    BeeThree organ;
    organ.setRatio(0, 1.5);
    organ.setRatio(1, -510);
    organ.setGain(1, 0.25);
    organ.keyOn();
    take(organ, 1000);
    const Signal sound = take(organ, kSecond / 4);
    // A positive ratio multiplies the note, 1.5 * 440 = 660 Hz; a negative one is a frequency of
    // its own, here 510 Hz, whatever the note.
    EXPECT_NEAR(partial(sound, 660), 0.125 * 0.7578583107521932, 1e-4);
    EXPECT_NEAR(partial(sound, 510), 0.125 * 0.25, 1e-4);

    struct Empty : FM {
        Empty() : FM(0) {}
    };
    EXPECT_THROW(Empty(), ZilError);
    organ.setRatio(4, 2);
    organ.setGain(-1, 2);
    EXPECT_THAT(complaints(),
                ElementsAre("[murvo](via FM): Invalid number of operators (0) argument to constructor!",
                            "FM: setRatio waveIndex parameter is greater than the number of operators!",
                            "FM: setGain waveIndex parameter is less than zero!"));
}

TEST_F(Synths, FmVoicesPutsItsCarriersOnTheHarmonicsNearestTheFormants) {
    const std::pair<double, std::array<int, 3>> cases[] = {
        {0, {2, 17, 23}}, {64, {3, 21, 28}}, {128, {29, 44, 67}},  // the last phoneme in the highest voice
    };
    for (const auto& [vowel, harmonics] : cases) {
        FMVoices voice;
        // With operator 3 and the modulation silent the three carriers are bare sines, at 110 * 2
        // = 220 Hz and so on, each half as strong as the one before: 0.165, 0.0825, 0.04125.
        voice.setGain(3, 0);
        voice.setModulationDepth(0);
        voice.controlChange(FMVoices::kVowel, vowel);
        note(voice, 110, 0.5, 3000);
        const Signal sound = take(voice, kSecond / 4);
        for (double level = 0.33; int harmonic : harmonics) {
            EXPECT_NEAR(partial(sound, 110 * harmonic), level *= 0.5, 1e-3) << vowel;
        }
    }
    EXPECT_THAT(complaints(), testing::IsEmpty());
}

}  // namespace
}  // namespace murvo::zil
