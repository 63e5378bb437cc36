// What every instrument must do, checked over all of them.
#include <cfenv>
#include <map>
#include <memory>

#include "instruments/listening.h"
#include "toolkit/instruments/fm/bee_three.h"
#include "toolkit/instruments/fm/fm_voices.h"
#include "toolkit/instruments/fm/hevy_metl.h"
#include "toolkit/instruments/fm/pellux.h"
#include "toolkit/instruments/fm/perc_flut.h"
#include "toolkit/instruments/fm/quarfy.h"
#include "toolkit/instruments/fm/tube_bell.h"
#include "toolkit/instruments/percussion/banded_wg.h"
#include "toolkit/instruments/percussion/mesh2d.h"
#include "toolkit/instruments/percussion/modal_bar.h"
#include "toolkit/instruments/strings/bowed.h"
#include "toolkit/instruments/strings/mandolin.h"
#include "toolkit/instruments/strings/plucked.h"
#include "toolkit/instruments/strings/sitar.h"
#include "toolkit/instruments/strings/stif_karp.h"
#include "toolkit/instruments/synths/resonate.h"
#include "toolkit/instruments/synths/simple.h"
#include "toolkit/instruments/synths/vorn.h"
#include "toolkit/instruments/voices/voic_form.h"
#include "toolkit/instruments/winds/blow_botl.h"
#include "toolkit/instruments/winds/blow_hole.h"
#include "toolkit/instruments/winds/brass.h"
#include "toolkit/instruments/winds/clarinet.h"
#include "toolkit/instruments/winds/flute.h"
#include "toolkit/instruments/winds/saxofony.h"
#include "toolkit/instruments/winds/whistle.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// These are bit flags, joined with | in the table's last column. A trait can span several bits:
// kFm is 8 | 4 = 12, so an instrument marked kFm also counts as kTakesAnyFrequency.
enum Trait {
    kSoundsWhenNew = 1,
    kIgnoresRelease = 2,
    kTakesAnyFrequency = 4,
    kFm = 8 | kTakesAnyFrequency,  ///< complains under the name of its base
};

// One row of the table. It holds a factory and not an instrument, so that each test can start from
// a fresh one with no sound or settings left from another.
struct Instrument {
    std::string name;
    std::unique_ptr<Instrmnt> (*make)();
    std::vector<int> controllers;
    double pitch;  ///< of a strong partial when it plays 440 Hz; 0 for none
    double toleranceCents;
    int traits = 0;

    // Compares with the whole mask, because a nonzero result is not enough for a trait of several
    // bits. FMVoices has just the bit 4: for kFm, 4 & 12 gives 4, which is not 12, so its
    // complaints are expected under its own name and not under "FM".
    bool is(Trait trait) const { return (traits & trait) == trait; }
};

// The constructor's arguments are template arguments so that each instantiation is a plain
// function that fits the pointer in Instrument. For example, make<Plucked, 20> calls
// std::make_unique<Plucked>(20).
template <class T, auto... arguments>
std::unique_ptr<Instrmnt> make() {
    return std::make_unique<T>(arguments...);
}

/// A string's loop is one sample longer than its delay line and filter.
constexpr double kStringPitch = 44100 / (44100 / 440.0 + 1);
// Must stay above kInstruments: the rows copy it, and dynamic initialisation within a file runs in
// the order of definition.
const std::vector<int> kUsual = {1, 2, 4, 11, 128};

// A name does several jobs, so it must match exactly: it is the prefix expected on the
// instrument's complaints, the key into kPhraseEnergies and a part of the test's name. The order
// of the controllers matters too, as the phrase test turns them in that order and the range test
// uses the first. For the strings, kStringPitch is 44100 / 101.23, about 435.7 Hz, or 17 cents
// below 440.
const Instrument kInstruments[] = {
    {"Mandolin", make<Mandolin>, kUsual, kStringPitch, 12},
    {"Sitar", make<Sitar>, {}, kStringPitch, 8},
    {"Plucked", make<Plucked, 20>, {}, kStringPitch, 4},
    {"StifKarp", make<StifKarp>, {1, 4, 11}, kStringPitch, 4},
    {"Bowed", make<Bowed>, kUsual, 440, 20},
    {"Clarinet", make<Clarinet>, kUsual, 440, 8},
    {"Saxofony", make<Saxofony>, {1, 2, 4, 11, 26, 29, 128}, 440, 20},
    {"BlowHole", make<BlowHole>, kUsual, 470, 50},
    {"Brass", make<Brass>, kUsual, 440, 120},
    {"Flute", make<Flute>, kUsual, 440, 30},
    {"BlowBotl", make<BlowBotl>, {1, 4, 11, 128}, 440, 40},
    {"Whistle", make<Whistle>, {1, 2, 4, 11, 64, 128}, 1700, 150, kSoundsWhenNew},
    {"ModalBar", make<ModalBar>, {1, 2, 4, 7, 11, 16, 128}, 440, 4, kTakesAnyFrequency},
    {"BandedWG", make<BandedWG>, {1, 2, 4, 8, 11, 16, 64, 65, 128}, 440, 12, kIgnoresRelease},
    {"Mesh2D", make<Mesh2D>, kUsual, 0, 0, kIgnoresRelease | kTakesAnyFrequency},
    {"Resonate", make<Resonate>, kUsual, 0, 0, kSoundsWhenNew | kTakesAnyFrequency},
    {"Simple", make<Simple>, {2, 4, 11, 128}, 440, 4, kSoundsWhenNew | kTakesAnyFrequency},
    {"Vorn", make<Vorn>, kUsual, 440, 4},
    {"VoicForm", make<VoicForm>, kUsual, 440, 70, kSoundsWhenNew},
    {"BeeThree", make<BeeThree>, kUsual, 440, 4, kFm},
    {"HevyMetl", make<HevyMetl>, kUsual, 440, 4, kFm},
    {"PercFlut", make<PercFlut>, kUsual, 660, 4, kFm},
    {"Pellux", make<Pellux>, kUsual, 880, 4, kFm},
    {"TubeBell", make<TubeBell>, kUsual, 440, 12, kFm},
    {"Quarfy", make<Quarfy>, {1, 2, 3, 4, 11, 128}, 440, 4, kFm},
    {"FMVoices", make<FMVoices>, kUsual, 440, 4, kTakesAnyFrequency},
};

/// The energy of the phrase that is played below, from a plain sample-by-sample model of
/// each signal diagram that shares no code with the instruments. A slip in any constant moves it. Those that
/// play a modelled sample table are not here, so that the tables are free to change.
const std::map<std::string, double> kPhraseEnergies = {
    {"Sitar", 37.1874627},    {"Plucked", 99.7478726},  {"StifKarp", 117.57707},  {"Bowed", 2.30759618},
    {"Clarinet", 347.445779}, {"Saxofony", 375.085435}, {"BlowHole", 319.057107}, {"Brass", 14.0573965},
    {"Flute", 239.793162},    {"BlowBotl", 401.464869}, {"Whistle", 341.70557},   {"BandedWG", 0.486952117},
    {"Mesh2D", 38.3148221},   {"Resonate", 37385.252},  {"BeeThree", 179.655889}, {"HevyMetl", 142.512833},
    {"PercFlut", 66.8961996}, {"Pellux", 145.918532},   {"TubeBell", 257.880031}, {"Quarfy", 70.7932391},
    {"FMVoices", 216.069722},
};

// The order of the bases and members matters. InstrumentTest seeds the noise before the instrument
// is made, so that random numbers drawn in a constructor repeat as well, and each member is
// initialised from the one above it.
struct EveryInstrument : InstrumentTest, testing::WithParamInterface<Instrument> {
    const Instrument& kind = GetParam();
    const std::unique_ptr<Instrmnt> owned = kind.make();
    Instrmnt& instrument = *owned;
};

// GoogleTest finds this by the argument's namespace, and PrintToStringParamName builds the test
// names from it. A name may therefore hold only letters, digits and underscores.
void PrintTo(const Instrument& instrument, std::ostream* stream) {
    *stream << instrument.name;
}

// With an empty prefix the tests are called EveryInstrument.<test>/<name>, without a leading part.
INSTANTIATE_TEST_SUITE_P(, EveryInstrument, testing::ValuesIn(kInstruments),
                         testing::PrintToStringParamName());

// Follows one instrument through its life: untouched, struck, held, then released. The
// measurements share its state, so their order matters.
TEST_P(EveryInstrument, WaitsForANoteThenSoundsItAndDiesAway) {
    // Checked in both directions: an instrument without the trait must give exact zeros, and one
    // with it must not be silent.
    EXPECT_EQ(peak(take(instrument, 2000)) > 0, kind.is(kSoundsWhenNew));

    // The first eighth of a second is kept apart, so that the pitch below is measured after the
    // attack.
    const Signal onset = note(instrument, 440, 0.5, kSecond / 8);
    const Signal held = take(instrument, kSecond / 4);
    EXPECT_GT(peak(onset), 0.02);
    EXPECT_LT(std::max(peak(onset), peak(held)), 1.2);
    // Mesh2D and Resonate have no pitch to look for and skip this.
    if (kind.pitch > 0) {
        const double heard = pitch_near(held, kind.pitch);
        // pitch_near searches in steps of 4 cents from the expected pitch, so a tolerance of 4
        // admits one step to either side. The 0.01 absorbs the rounding in cents().
        EXPECT_NEAR(cents(heard, kind.pitch), 0, kind.toleranceCents + 0.01);
        // The search returns its best candidate even when nothing stands out, so the partial must
        // also be a real share of the sound.
        EXPECT_GT(partial(held, heard), 0.01 * peak(held));
    }

    // A new note is released at full strength, and after half a second the rest must be under a
    // thousandth of the onset's peak.
    if (!kind.is(kIgnoresRelease)) {
        note(instrument, 440, 0.5, 2000);
        instrument.noteOff(1.0);
        take(instrument, kSecond / 2);
        EXPECT_LT(peak(take(instrument, 1000)), 1e-3 * peak(onset));
    }
    EXPECT_THAT(complaints(), IsEmpty());
}

TEST(Instruments, PlayThePhrasesOfTheirModels) {
    for (const auto& [name, expected] : kPhraseEnergies) {
        // The result is used without a check for the end, so every key of kPhraseEnergies needs a
        // row in kInstruments.
        const Instrument& kind = *std::ranges::find(kInstruments, name, &Instrument::name);
        // Seeded again before each instrument is made, so that an energy does not depend on which
        // instruments played before it.
        seed_random(1);
        const auto instrument = kind.make();
        double sum = energy(note(*instrument, 330, 0.7, 3000));
        for (int number : kind.controllers) {
            instrument->controlChange(number, 99);
            sum += energy(take(*instrument, 300));
        }
        sum += energy(note(*instrument, 523, 0.6, 2000));
        instrument->noteOff(0.5);
        sum += energy(take(*instrument, 800));
        // The ratio is compared because the energies range from about 0.5 to 37385; one absolute
        // tolerance could not suit both.
        EXPECT_NEAR(sum / expected, 1, 1e-6) << name;
    }
}

TEST_P(EveryInstrument, KnowsItsControllersAndTheirRange) {
    // Sitar and Plucked list no controllers, and controllers[0] is needed below.
    if (kind.controllers.empty()) return;
    const std::string name = kind.is(kFm) ? "FM" : kind.name;
    // Goes one number past both ends of 0 to 128. The value 128 is the highest allowed, so a known
    // controller must take it without a word.
    for (int number = -1; number <= 129; ++number) {
        instrument.controlChange(number, 128);
        std::vector<std::string> expected;
        if (!std::ranges::count(kind.controllers, number)) {
            expected = {name + ": Undefined Control Number (" + std::to_string(number) + ")!!"};
        }
        EXPECT_EQ(complaints(), expected);
    }

    // NaN is expected to be reported as less than zero, like -1. Simple must pass over all three
    // values silently.
    for (double value : {-1.0, 129.0, kNaN}) instrument.controlChange(kind.controllers[0], value);
    const std::string low = name + ": Control value less than zero!";
    std::vector<std::string> expected = {low, name + ": Control value exceeds nominal range!", low};
    if (name == "Simple") expected.clear();
    EXPECT_EQ(complaints(), expected);
}

TEST_P(EveryInstrument, PlaysADefaultInPlaceOfABadFrequency) {
    if (kind.is(kTakesAnyFrequency)) return;
    const std::string line = kind.name == "Mandolin"
                                 ? "PluckTwo: setFrequency parameter less than or equal to zero!"
                                 : kind.name + ": setFrequency parameter is less than or equal to zero!";
    // Each call makes a new instrument from the same seed, so two results differ only through the
    // frequency.
    const auto play = [&](double hz) {
        seed_random(1);
        return note(*kind.make(), hz, 0.5, 2000);
    };
    const Signal atZero = play(0);
    EXPECT_THAT(complaints(), ElementsAre(line));
    // The whistle's default is its own pitch, not its note, and Vorn sweeps towards the bad frequency itself.
    if (kind.name == "Vorn") return;
    // Zero must sound like a 220 Hz note, or a 55 Hz note for the whistle. NaN must then match
    // zero sample for sample, with no tolerance.
    EXPECT_THAT(atZero, IsNear(play(kind.name == "Whistle" ? 55 : 220), 0.01));
    EXPECT_EQ(play(kNaN), atZero);
}

TEST_P(EveryInstrument, ComesBackFromWildValuesAndNeverComplainsInATick) {
    // Clearing first drops what the preceding call printed, since complaining there is allowed.
    // What remains comes from the 500 ticks.
    const auto listen = [&] {
        output.clear();
        take(instrument, 500);
        EXPECT_THAT(complaints(), IsEmpty());
    };
    for (double wild : kWildValues) {
        SCOPED_TRACE(wild);
        // The wild value is tried as the frequency and then as the amplitude, followed by a sound
        // but very low note. The first pair is spelled out because the list's type is deduced from
        // it.
        for (auto [hz, amplitude] : {std::pair{wild, 0.5}, {440, wild}, {10, 0.5}}) {
            instrument.noteOn(hz, amplitude);
            listen();
        }
        instrument.noteOff(wild);
        listen();
        for (int number : kind.controllers) {
            instrument.controlChange(number, wild);
            listen();
        }
    }

    // The same instrument has been through all the wild values and is not replaced, so it must
    // recover through ordinary calls alone. The controllers go back to the middle first, as a wild
    // setting could still silence it.
    for (int number : kind.controllers) instrument.controlChange(number, 64);
    note(instrument, 440, 0.5, 4000);
    const double level = peak(take(instrument, 1000));
    // A level of NaN would fail both comparisons.
    EXPECT_GT(level, 0);
    EXPECT_LT(level, kInfinity);
}

// A release strength far above the range or below it must not turn the decay into growth. Twice
// the held peak leaves room for a passing bump.
TEST_P(EveryInstrument, NeverSwellsOnAReleaseOutOfRange) {
    for (double amplitude : {127.0, -2.0}) {
        const auto player = kind.make();
        const double held = peak(note(*player, 440, 0.5));
        player->noteOff(amplitude);
        EXPECT_LT(peak(take(*player, kSecond / 4)), 2 * held) << amplitude;
    }
}

TEST_P(EveryInstrument, DoesNotLingerInDenormals) {
    note(instrument, 1500, 0.8, 4000);
    instrument.noteOff(0.8);
    int slowBlocks = 0;
    for (int block = 0; block < 4000; ++block) {
        // The flag is sticky: without clearing it, one underflow would count in every later block.
        // Testing it per 100 samples tells a brief crossing into denormals from a tail that stays
        // there over the 400000 samples.
        std::feclearexcept(FE_UNDERFLOW);
        take(instrument, 100);
        slowBlocks += std::fetestexcept(FE_UNDERFLOW) != 0;
    }
    // The tail of a delay line's allpass crosses them within a few dozen samples.
    EXPECT_LE(slowBlocks, 4);
}

}  // namespace
}  // namespace murvo::zil
