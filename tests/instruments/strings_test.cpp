/*
 * Plays single string instruments and checks the samples against figures worked out from their
 * delays, loop gains and pickups. The fixture owns a temporary folder and one mandolin;
 * clickMandolin() gives it a body of one click and an even tuning, so that a pluck leaves separate
 * pulses whose places and areas can be compared. Comparisons of plucked strings seed the random
 * generator alike, so that only the setting under test differs.
 */
#include "instruments/listening.h"
#include "toolkit/instruments/strings/bowed.h"
#include "toolkit/instruments/strings/mandolin.h"
#include "toolkit/instruments/strings/plucked.h"
#include "toolkit/instruments/strings/sitar.h"
#include "toolkit/instruments/strings/stif_karp.h"
#include "toolkit/sound_files.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Strings : InstrumentTest {
    /// A mandolin with two equal strings of 100 samples, whose body is a single click.
    Mandolin& clickMandolin() {
        Signal click(64);
        click[0] = 1000;
        write_sound("click.wav", {click});
        mandolin.setBodyIR("click.wav", false);
        mandolin.setFreqAndDetune(441, 1.0);
        return mandolin;
    }

    /// The area under one pulse of the click.
    static double pulse(const Signal& signal, int centre) {
        // Adds the 19 samples from centre - 4 to centre + 14, so that a pulse spread over several
        // samples still counts in full. The caller keeps centre at 4 or more and at least 15 below
        // the signal's size.
        return std::accumulate(&signal[centre - 4], &signal[centre + 15], 0.0);
    }

    test::TempFolder folder;
    Mandolin mandolin;
};

TEST_F(Strings, MandolinSendsItsBodyThroughTheCombAndRoundBothStrings) {
    clickMandolin().pluck(0.5, 0.6);
    Signal sound = take(mandolin, 260);
    const double first = 0.3 * 2 * 0.5;
    // A period is 44100 / 441 = 100 samples. The pluck at 0.6 sends an inverted copy 0.5 * 0.6 *
    // 100 = 30 samples behind the first pulse, hence 100 and 130.
    EXPECT_NEAR(pulse(sound, 100), first, 1e-3);
    EXPECT_NEAR(pulse(sound, 130), -first, 1e-3);
    EXPECT_NEAR(pulse(sound, 231) / pulse(sound, 130), 0.995 + 441 * 0.000005, 1e-4);

    // The next pluck damps the old note for one period.
    mandolin.pluck(0.0);
    const Signal damped = take(mandolin, 200);
    // The 260 samples already taken shift the count: the pulse of 231 is back at 231 + 101 - 260 =
    // 72, and once more at 173.
    EXPECT_NEAR(pulse(damped, 173) / pulse(damped, 72), 0.7, 1e-3);

    mandolin.clear();
    EXPECT_EQ(peak(take(mandolin, 300)), 0);
}

TEST_F(Strings, MandolinStaysDampedUntilItsNextNote) {
    const auto loopGain = [&] {
        // The old note goes first, or its pulses would add to the two that are compared, which lie
        // one trip of 101 samples apart.
        mandolin.clear();
        mandolin.pluck(1.0);
        const Signal sound = take(mandolin, 260);
        return pulse(sound, 221) / pulse(sound, 120);
    };
    clickMandolin().noteOff(0.5);
    EXPECT_NEAR(loopGain(), 0.25, 0.01);
    mandolin.controlChange(Mandolin::kDamping, 0);
    EXPECT_NEAR(loopGain(), 0.97 + 441 * 0.000005, 1e-3);
}

TEST_F(Strings, MandolinKeepsItsBodyWhenANewOneFails) {
    write_sound("deep.wav", {Signal(60000, 1), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24});
    EXPECT_THROW(mandolin.setBodyIR("deep.wav", false), ZilError);
    EXPECT_EQ(note(mandolin, 220), note(Mandolin(), 220));
}

TEST_F(Strings, MandolinTakesAnyBodySizeInTheMiddleOfAPluck) {
    for (double size : {-2000.0, 1e18, kNaN}) {
        mandolin.pluck(1.0);
        mandolin.setBodySize(size);
        EXPECT_LT(peak(take(mandolin, 3000)), 1);
    }
}

TEST_F(Strings, SitarStartsOutOfTuneAndGlidesHome) {
    double widest = 0;
    for (int i = 0; i < 10; ++i) {
        Sitar sitar;
        const Signal start = note(sitar, 440, 1.0, 2000);
        widest = std::max(widest, std::fabs(cents(pitch_near(start, 440), 440)));
    }
    EXPECT_GT(widest, 40);
    EXPECT_LT(widest, 110);
}

TEST_F(Strings, StifKarpPickupMissesThePartialsWithANodeThere) {
    const auto play = [](double pickup) {
        StifKarp string;
        string.setPickupPosition(pickup);
        seed_random(1);
        return note(string, 441);
    };
    // The comb of a pickup at 2/3 is a third of a period long.
    const double third = 3 * 44100.0 / 101;
    // The loop is 101 samples long, so its third partial lies at 1309.9 Hz. A delay of a third of
    // a period is one whole cycle of it, and the comb cancels it.
    EXPECT_LT(partial(play(2 / 3.0), third), 0.1 * partial(play(0.4), third));
}

TEST_F(Strings, BowedVibratoOnALowNoteIsLimitedWithoutAWord) {
    Bowed bowed;
    bowed.setVibrato(0.2);
    EXPECT_GT(peak(note(bowed, 41)), 0);
    EXPECT_THAT(complaints(), IsEmpty());

    bowed.noteOff(1.0);
    take(bowed, 1000);
    // The first clearing leaves a trace in the bridge's filter.
    for (int i = 0; i < 2; ++i) {
        bowed.clear();
        take(bowed, 200);
    }
    EXPECT_LT(peak(take(bowed, 100)), 1e-9);
}

TEST_F(Strings, ReportAndCorrectBadPlucksAndReleases) {
    const auto play = [](auto&& string, double amplitude) {
        seed_random(1);
        return note(string, 440, amplitude, 500);
    };
    EXPECT_EQ(play(Plucked(20), 2), play(Plucked(20), 1));
    EXPECT_EQ(play(Mandolin(), 2), play(Mandolin(), 1));
    // Plucked and Mandolin cut an amplitude of 2 down to 1; StifKarp reports it in the same way
    // but plays it twice as strong.
    EXPECT_DOUBLE_EQ(peak(play(StifKarp(), 2)), 2 * peak(play(StifKarp(), 1)));
    EXPECT_THAT(complaints(), ElementsAre("Plucked: pluck amplitude greater than 1.0!",
                                          "Mandolin: pluck amplitude parameter greater than 1.0!",
                                          "StifKarp: pluck amplitude greater than 1.0!"));

    Plucked plucked(20);
    note(plucked, 440);
    plucked.noteOff(-0.5);
    EXPECT_GT(peak(take(plucked, 1000)), 0.01);
    plucked.clear();
    EXPECT_EQ(peak(take(plucked, 1000)), 0);
    // The sitar's complaint carries the name Plucked, so the second line expected below is its
    // own.
    Sitar().noteOff(1.5);
    StifKarp().noteOff(-1);
    mandolin.pluck(1.0, 2.0);
    EXPECT_THAT(complaints(), ElementsAre("Plucked: noteOff amplitude less than or zero!",
                                          "Plucked: noteOff amplitude greater than 1.0!",
                                          "StifKarp: noteOff amplitude less than zero!",
                                          "Mandolin: pluck position parameter greater than 1.0!"));
}

}  // namespace
}  // namespace murvo::zil
