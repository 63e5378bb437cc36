/*
 * Drives the Shakers generator directly, sample by sample, and compares its sound with a
 * recurrence written out by hand, with calculated decay lengths and with spectra. Collisions and
 * noise draw on one shared random sequence, so tests that compare samples seed it again before
 * each take. Taking samples advances a voice, so later measurements on the same object start from
 * whatever energy the earlier ones left.
 */
#include "toolkit/shakers/shakers.h"

#include "base/random.h"
#include "toolkit/signals.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {
namespace {

// A new voice on the given setup, struck once. At amplitude 1 this gives setup 0 an energy of 200,
// the figure the tests below calculate with.
Shakers shaken(int setup, double amplitude = 1) {
    Shakers shakers;
    shakers.setupNum(setup);
    shakers.mz_noteOn(amplitude);
    return shakers;
}

/// The samples up to the last one that sounds.
size_t length_of_sound(Shakers& shakers) {
    // A sound must end within these 100000 samples to be measured. Exact zeros are trimmed from
    // the end alone, so pauses inside the sound count towards its length.
    Signal sound = take(shakers, 100000);
    while (!sound.empty() && sound.back() == 0) sound.pop_back();
    return sound.size();
}

/// The mean spectrum around a frequency.
double level_near(const Signal& sound, double hz) {
    // Adds 21 probes from 50 Hz below to 50 Hz above the frequency, so a slightly shifted peak
    // still counts. The callers use the results as ratios.
    double sum = 0;
    for (int i = -10; i <= 10; ++i) sum += magnitude_at(sound, hz + 5 * i);
    return sum;
}

TEST(Shakers, EverySetupSoundsAfterANoteAndStopsAtItsEnd) {
    seed_random(1);
    EXPECT_EQ(peak(take(Shakers(), 100)), 0);
    for (int setup = 0; setup < kShakerSetups; ++setup) {
        SCOPED_TRACE(shaker_setup(setup).name);
        Shakers shakers;
        ASSERT_EQ(shakers.setupName(shaker_setup(setup).name), setup);
        double loudest = 0;
        // Collisions are random and one note may be weak, so the loudest of 30 notes is judged.
        for (int note = 0; note < 30; ++note) {
            shakers.mz_noteOn(1);
            loudest = std::max(loudest, peak(take(shakers, 1500)));
        }
        EXPECT_GT(loudest, 0.01);
        EXPECT_LT(loudest, 10);
        shakers.noteOff(0);
        EXPECT_EQ(peak(take(shakers, 100)), 0);
    }
}

TEST(Shakers, AMaracaIsNoiseBurstsThroughOneResonance) {
    // The resonance has a pole radius of 0.96 at 3200 Hz, which makes a1 about -1.72. The gain for
    // 25 objects is ln(25) * 20 / 25, about 2.58.
    const double a1 = -2 * 0.96 * std::cos(kTwoPi * 3200 / 44100), gain = std::log(25) * 20 / 25;
    double energy = 200, level = 0;
    // Three zeros stand in for the past of the filter, so that i - 1 and i - 2 exist from the
    // first sample on.
    Signal rung(3), expected;
    seed_random(11);
    for (size_t i = 3; i < 2003; ++i) {
        energy *= 0.999;
        // A collision happens with a chance of 25 in 1024 for each sample. This draw must come
        // before the one for the noise, as both take from the same sequence.
        if (float_random(1024) < 25) level += energy;
        rung.push_back(level * noise_tick() - a1 * rung[i - 1] - 0.96 * 0.96 * rung[i - 2]);
        level *= 0.95;
        expected.push_back(gain * (rung[i - 1] - rung[i - 2]) / 10000);
    }
    // The voice is made after the seed, so choosing a setup and striking a note must draw nothing,
    // or the signals would drift apart.
    seed_random(11);
    EXPECT_THAT(take(shaken(0), 2000), IsNear(expected));
}

TEST(Shakers, ASoundLastsUntilItsEnergyHasDecayed) {
    // Solves energy * decay^n = 0.3 for n, the point where the sound stops. An energy of 200 with
    // a decay of 0.999 gives about 6499 samples.
    const auto samples = [](double energy, double decay) { return std::log(0.3 / energy) / std::log(decay); };
    Shakers shakers = shaken(0);
    EXPECT_NEAR(length_of_sound(shakers), samples(200, 0.999), 1);
    // Fifteen notes of 200 would add up to 3000, but the energy is capped at 2000, which lasts
    // about 8800 samples.
    for (int note = 0; note < 15; ++note) shakers.mz_noteOn(1);
    EXPECT_NEAR(length_of_sound(shakers), samples(2000, 0.999), 1);
    shakers.setDecay(0.75);
    // Adds 100 to the remainder of just under 0.3 from the last sound, hence 100.3. A decay
    // control of 0.75 is halfway from the middle to the top, which is the factor 0.5 below.
    shakers.setEnergy(0.5);
    EXPECT_NEAR(length_of_sound(shakers), samples(100.3, 0.999 + 0.5 * 0.9 * 0.001), 1);
    shakers.setDecays(0.95, 0.99);
    shakers.controlChange(128, 64);
    EXPECT_NEAR(length_of_sound(shakers), samples(100.3, 0.99), 1);
}

TEST(Shakers, ARatchetSoundsItsTeethWhateverTheAmplitude) {
    Shakers guiro = shaken(kGuiro, 0.01);
    EXPECT_EQ(length_of_sound(guiro), 8041u);
    // Five teeth with a step of 0.001, each of ln(3) / 0.002 samples.
    guiro.controlChange(2, 5);
    // The controller alone starts the sound again, without a new note. Five teeth last about 2747
    // samples.
    EXPECT_NEAR(length_of_sound(guiro), 5 * std::log(3) / 0.002, 10);
}

TEST(Shakers, TheControllersAtTheirMiddleLeaveATambourineAsItIs) {
    Shakers plain = shaken(kTambourine), controlled = shaken(kTambourine);
    controlled.setDecay(0.5);
    controlled.controlChange(1, 64);
    // The argument is 61.8, for which 61.8 * 32 / 64 + 1.1 comes back to 32.
    controlled.setObjects((32 - 1.1) * 64 / 32);
    seed_random(2);
    const Signal expected = take(plain, 2000);
    seed_random(2);
    EXPECT_THAT(take(controlled, 2000), IsNear(expected, 1e-9));
}

TEST(Shakers, TheFrequencyControlRetunesTheResonators) {
    // The control of 1760 Hz is MIDI note 93, 29 steps above 64. At 1.5 percent a step, 370 Hz
    // moves to about 570 Hz.
    const double tuned = 370 * std::pow(1.015, 93 - 64);
    seed_random(1);
    Shakers can = shaken(kCan);
    const Signal before = take(can, 4000);
    EXPECT_GT(level_near(before, 370), 2 * level_near(before, tuned));
    can.setResonance(1760);
    can.mz_noteOn(1);
    const Signal after = take(can, 4000);
    EXPECT_GT(level_near(after, tuned), 2 * level_near(after, 370));

    EXPECT_FALSE(can.setFreqAndReson(8, 100, 0.5));
    can.setFinalZs(0, 0, 0);
    EXPECT_EQ(can.tick(), 0);
}

TEST(Shakers, ANotesFrequencyChoosesTheSetup) {
    Shakers shakers;
    // Both 1 Hz and NaN must end at a valid setup, here 0.
    for (auto [hz, setup] : {std::pair{220.0, 2}, {440.0, 5}, {1.0, 0}, {kNaN, 0}}) {
        shakers.noteOn(hz, 1);
        EXPECT_EQ(shakers.getSetup(), setup) << hz;
    }
    EXPECT_EQ(shakers.setupName("Kazoo"), 0);
}

TEST(Shakers, SoundAgainAfterControllersHaveOverflowedTheLoops) {
    CapturedOutput output;
    for (int setup : {0, int{kWaterDrops}, int{kGuiro}, int{kTunedBamboo}}) {
        for (int controller : {1, 2, 4, 11}) {
            for (double value : kWildValues) {
                Shakers shakers = shaken(setup);
                shakers.controlChange(controller, value);
                take(shakers, 3000);
                // The wild value has had 3000 samples to spread through the loops; this controller
                // and a new note must bring back a normal sound.
                shakers.controlChange(1071, 1);
                shakers.mz_noteOn(1);
                const double level = peak(take(shakers, 500));
                // A NaN sample fails here too, because peak() turns it into infinity.
                EXPECT_TRUE(level > 0 && level <= 1) << setup << ", " << controller << ", " << value;
            }
        }
    }
}

}  // namespace
}  // namespace murvo::zil
