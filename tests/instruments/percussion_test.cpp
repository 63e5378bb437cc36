/*
 * Plays the percussion instruments and measures what comes out: pitch, decay, mode counts, stored
 * energy and the lines printed. Every case runs on InstrumentTest unchanged, so the noise starts
 * from the same seed and the printed lines are caught. Where two ways must lead to the same state,
 * whole signals are compared exactly, often against a fresh instrument; values measured from sound
 * get a tolerance. Expected complaints are read together at the end of a case, in the order in
 * which its calls raised them.
 */
#include "instruments/listening.h"
#include "toolkit/instruments/percussion/banded_wg.h"
#include "toolkit/instruments/percussion/drummer.h"
#include "toolkit/instruments/percussion/mesh2d.h"
#include "toolkit/instruments/percussion/modal_bar.h"

namespace murvo::zil {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::Gt;
using testing::Lt;

using Percussion = InstrumentTest;

// Two notes tell the kinds of mode apart: one mode moves with the note, while those at 1320 and
// 3960 Hz must stay put. The limit of 4.1 cents admits one step of the pitch search.
TEST_F(Percussion, ModalBarRingsAtItsRatiosAndItsFixedModes) {
    for (double hz : {300.0, 500.0}) {
        ModalBar bar;
        bar.setPreset(7);
        const Signal sound = note(bar, hz, 1.0, 4000);
        for (double mode : {hz, 1320.0, 3960.0}) EXPECT_NEAR(cents(pitch_near(sound, mode), mode), 0, 4.1);
    }
}

TEST_F(Percussion, ModalBarDecaysByItsRadiusWhichAReleaseLowers) {
    ModalBar bar;
    note(bar, 441, 1.0, 2000);
    // Measures the partial in two neighbouring windows of 1000 samples; their ratio to the power
    // 1/1000 is the factor per sample. A radius of 0.9996 leaves about 0.67 after 1000 samples. At
    // 441 Hz a period is exactly 100 samples, so each window holds ten whole periods.
    const auto decayPerSample = [&] {
        const double before = partial(take(bar, 1000), 441);
        return std::pow(partial(take(bar, 1000), 441) / before, 0.001);
    };
    EXPECT_NEAR(decayPerSample(), 0.9996, 1e-5);
    bar.noteOff(0.1);
    // The release multiplies the radius: 0.9996 * 0.997 is about 0.9966.
    EXPECT_NEAR(decayPerSample(), 0.9996 * 0.997, 1e-4);
}

// The lower bound matters as well, since a preset that made no sound would pass the upper one.
TEST_F(Percussion, ModalBarAtFullVelocityStaysWithinFullScale) {
    for (int preset = 0; preset < 9; ++preset) {
        for (double hz : {55.0, 220.0, 880.0, 3520.0}) {
            ModalBar bar;
            bar.setPreset(preset);
            EXPECT_THAT(peak(note(bar, hz, 1.0, 3000)), AllOf(Gt(0.1), Lt(1.0))) << preset << " at " << hz;
        }
    }
}

// The ratio is read back at 440 Hz, yet it is one that fits 3000 Hz: 5.325 * 3000 is 15975 Hz,
// below the limit of 22050, while twice that ratio would reach 31950.
TEST_F(Percussion, ModalBarKeepsModesBelowHalfTheRate) {
    ModalBar bar;
    bar.setFrequency(3000);
    bar.setFrequency(440);
    bar.selectMode(2);
    EXPECT_EQ(bar.getSelectedRatio(), 5.325);
    // Halving never brings infinity under a limit, so this also checks that the call returns.
    bar.setSelectedRatio(kInfinity);
    EXPECT_EQ(bar.getSelectedRatio(), kInfinity);
}

// There are nine presets, so 10 goes round to 1 and -1 to 8. In C++ -1 % 9 is -1, so a bare
// remainder would not do for negative numbers.
TEST_F(Percussion, ModalBarPresetsGoRoundInBothDirections) {
    const auto play = [](int preset) {
        ModalBar bar;
        bar.setPreset(preset);
        return note(bar, 440, 1.0, 1000);
    };
    EXPECT_EQ(play(10), play(1));
    EXPECT_EQ(play(-1), play(8));
    // Without this, the equalities above would also hold if every preset sounded alike.
    EXPECT_NE(play(1), play(8));
}

TEST_F(Percussion, ModalRefusesModesThatItCannotHave) {
    struct Modeless : Modal {
        Modeless() : Modal(0) {}
        void controlChange(int, double) override {}
    };
    EXPECT_THROW(Modeless(), ZilError);
    // Bad indices are reported without a throw, unlike the bad mode count above. The bar has modes
    // 0 to 3, so 4 is the first index past the end.
    ModalBar().setRatioAndRadius(-1, 1, 0.9);
    ModalBar().setModeGain(4, 1);
    EXPECT_THAT(
        complaints(),
        ElementsAre("[murvo](via Modal): Invalid number of modes (0) argument to constructor!",
                    "Modal: setRatioAndRadius modeIndex parameter is less than zero!",
                    "Modal: setModeGain modeIndex parameter is greater than the number of operators!"));
}

// A high note costs the bowl bands, and a lower one does not bring them back: the count is still 8
// at 220 Hz, and setPreset restores 12. The frequency itself is capped at 1568 Hz.
TEST_F(Percussion, BandedWGDropsBandsUntilTheNextPreset) {
    BandedWG bowl;
    bowl.setPreset(3);
    EXPECT_EQ(bowl.getModeCount(), 12u);
    bowl.setFrequency(2000);
    EXPECT_EQ(bowl.getFrequency(), 1568);
    bowl.setFrequency(220);
    EXPECT_EQ(bowl.getModeCount(), 8u);
    bowl.setPreset(3);
    EXPECT_EQ(bowl.getModeCount(), 12u);
}

TEST_F(Percussion, BandedWGSoundsTheSameWhateverItPlayedBefore) {
    BandedWG glass;
    note(glass, 50);
    // Exact equality shows that nothing of the 50 Hz note is left in the delay lines, whose
    // lengths change with the pitch.
    EXPECT_EQ(note(glass, 700), note(BandedWG(), 700));
    EXPECT_EQ(note(glass, 30), note(BandedWG(), 30));
    glass.clear();
    EXPECT_EQ(peak(take(glass, 2000)), 0);

    // A period at 10 Hz is 44100 / 10 = 4410 samples, longer than the delay line can hold.
    glass.setFrequency(10);
    EXPECT_THAT(complaints(), ElementsAre("DelayL: setDelay(4410) too big!"));
}

TEST_F(Percussion, BandedWGSustainsUnderABow) {
    BandedWG glass;
    glass.setPreset(2);
    glass.controlChange(BandedWG::kBowPressure, 64);
    glass.controlChange(BandedWG::kIntegration, 1);
    glass.pluck(kNaN);  // The bow must not remember this.
    take(glass, 500);
    // Two seconds pass before measuring, so that the sound is the bow's work and not the rest of
    // the attack.
    note(glass, 441, 0.8, 2 * kSecond);
    const Signal bowed = take(glass, kSecond / 4);
    EXPECT_GT(peak(bowed), 0.05);
    EXPECT_NEAR(cents(pitch_near(bowed, 441), 441), 0, 20);
}

TEST_F(Percussion, MeshTakesOneSampleForEachJunctionAndLosesEnergyOnlyAtItsEdges) {
    Mesh2D smallest;
    // An input reaches the output one tick later, so the first result is 0 and the 1 comes out as
    // 2 on the second tick.
    EXPECT_EQ(smallest.tick(1.0), 0);
    EXPECT_EQ(smallest.tick(0.0), 2);

    Mesh2D mesh(9, 9);
    mesh.setInputPosition(0.5, 0.5);
    EXPECT_EQ(mesh.getXFactor(), 0.5);
    mesh.noteOn(0, 1);
    for (int i = 0; i < 5; ++i) {
        // A strike of 1 puts 1² into two waves, hence 2. The total must hold before each of the
        // first five ticks.
        EXPECT_DOUBLE_EQ(mesh.energy(), 2);
        mesh.tick();
    }
    EXPECT_THAT(take(mesh, 3), ElementsAre(0, 0, testing::Ne(0)));
    take(mesh, 5000);
    EXPECT_LT(mesh.energy(), 1.5);
    mesh.clear();
    EXPECT_EQ(peak(take(mesh, 100)), 0);
}

// Sizes this far apart would reveal a fixed offset or threshold in the mesh, since 1e-16 would
// vanish beside it.
TEST_F(Percussion, MeshTakesAStrikeOfAnySize) {
    for (const double amplitude : {1e16, 1e-16}) {
        Mesh2D mesh(9, 9);
        mesh.setInputPosition(0.5, 0.5);
        mesh.noteOn(0, amplitude);
        // Until the waves reach an edge, they only spread: each of the two struck waves holds amplitude².
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(mesh.energy(), 2 * amplitude * amplitude) << amplitude << " after " << i;
            mesh.tick();
        }
    }
    Mesh2D mesh;
    // Had either strike left a trace, the energy would not be exactly 2 after the next one.
    for (const double nothing : {kNaN, kInfinity}) mesh.noteOn(0, nothing);
    mesh.noteOn(0, 1);
    EXPECT_EQ(mesh.energy(), 2);
}

// The input is set at the far edge of 12 columns and then lies outside the 4 that remain. The
// strike must be dropped, not written out of bounds. NaN is reported as below zero.
TEST_F(Percussion, MeshIsSilentWhenItShrinksAwayFromItsInput) {
    Mesh2D mesh(12, 12);
    mesh.setInputPosition(1, kNaN);
    mesh.setNX(4);
    EXPECT_EQ(peak(note(mesh, 0, 1, 200)), 0);
    EXPECT_THAT(complaints(), ElementsAre("Mesh2D::setInputPosition yFactor value is less than 0.0!"));
}

// Key 57 is 220 Hz and 12 keys make an octave, so key 69 gives 440 Hz.
double key_frequency(int key) {
    return 220 * std::exp2((key - 57) / 12.0);
}

// Rebuilds the expected sound by hand: for a stroke of 0.5 the filter's pole is 0.999 - 0.3 =
// 0.699 and its gain 0.5.
TEST_F(Percussion, DrummerPlaysItsSampleOnceThroughAFilterThatOpensWithTheStroke) {
    WvIn sample("special:dope");
    OnePole filter(0.999 - 0.6 * 0.5);
    filter.setGain(0.5);
    const Signal expected = run(filter, take(sample, 2 * sample.getSize()));

    Drummer kit;
    EXPECT_EQ(note(kit, 220, 0.5, expected.size()), expected);
    EXPECT_EQ(peak(take(kit, 10)), 0);

    note(kit, 220, 0.5, 1000);
    kit.noteOff(0.5);
    take(kit, 100);
    // The release came after 1000 samples and 100 more were skipped, so the window lines up with
    // samples 1100 to 3100 of the unreleased sound. It must be a hundredth as loud.
    EXPECT_NEAR(peak(take(kit, 2000)) / peak({&expected[1100], &expected[3100]}), 0.01, 1e-6);
}

TEST_F(Percussion, DrummerRestartsADrumAndGivesTheOldestVoiceToAFifth) {
    Drummer kit, fourNewest;
    note(kit, key_frequency(60), 1.0, 0);
    // Keys 60 to 63 fill the four voices. The second 62 must restart its own voice, and 64 then
    // replaces 60, leaving 61 to 64. If the second 62 took the oldest voice instead, 64 would push
    // out 61 and the signals would differ.
    for (int key : {61, 62, 63, 62, 64}) {
        kit.noteOn(key_frequency(key), (key - 60) / 10.0);
    }
    for (int key : {61, 62, 63, 64}) fourNewest.noteOn(key_frequency(key), (key - 60) / 10.0);
    EXPECT_EQ(take(kit, 3000), take(fourNewest, 3000));
}

TEST_F(Percussion, DrummerIgnoresWhatItCannotPlay) {
    Drummer kit;
    for (double hz : {key_frequency(-2), key_frequency(128), 0.0, -1.0, kNaN}) kit.noteOn(hz, 1);
    kit.noteOn(220, -1);
    // The amplitude is reported first, and then the missing sample throws. The silence below shows
    // that the failed note left no voice sounding.
    EXPECT_THROW(kit.noteOn(key_frequency(36), 2), ZilError);
    EXPECT_EQ(peak(take(kit, 1000)), 0);
    EXPECT_THAT(complaints(),
                ElementsAre("Drummer: noteOn amplitude parameter is less than 0.0!",
                            "Drummer: noteOn amplitude parameter is greater than 1.0!",
                            "[murvo](via WvIn): Error reading file (../../rawwaves/special:bassdrum)."));
}

}  // namespace
}  // namespace murvo::zil
