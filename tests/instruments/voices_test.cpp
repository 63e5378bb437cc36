/*
 * Checks the singing wave's glides, and a whole voice against a model made of its parts. The
 * fixture starts a sine without vibrato or random drift and at full gain, so that its pitch can be
 * read from three samples. The voice test builds the source, its two shaping filters and four
 * resonances by hand, and both sides draw their noise from the same seed.
 */
#include "instruments/listening.h"
#include "toolkit/instruments/voices/voic_form.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

struct Voices : InstrumentTest {
    Voices() {
        sine.setVibratoGain(0);
        sine.setRandomGain(0);
        sine.setGainRate(1);
        sine.noteOn();
    }

    /// The sine's frequency over the next three samples.
    double pitch() {
        const Signal s = take(sine, 3);
        // For a sine, s[0] + s[2] is 2 * s[1] times the cosine of the angle per sample, so the arc
        // cosine gives the frequency. It needs s[1] to differ from zero.
        return std::acos((s[0] + s[2]) / (2 * s[1])) * 44100 / kTwoPi;
    }

    SingWave sine{"special:sinewave"};
};

TEST_F(Voices, SingWaveGlidesToEachPitchInTheSameTime) {
    sine.setFrequency(4075);
    take(sine, 498);
    // Half of a glide of 1000 samples: 75 + 4000 / 2 = 2075 Hz. The pitch still rises by 4 Hz a
    // sample while it is read, hence the tolerance.
    EXPECT_NEAR(pitch(), 2075, 30);
    take(sine, 500);
    EXPECT_NEAR(cents(pitch_near(take(sine, 4000), 4075), 4075), 0, 1);

    sine.setSweepRate(1);
    sine.setFrequency(3000);
    EXPECT_NEAR(pitch(), 3000, 30);
}

TEST_F(Voices, SingWaveArrivesWhenAskedAgainInMidGlide) {
    sine.setFrequency(440);
    take(sine, 500);
    sine.setFrequency(440);
    take(sine, 1001);
    sine.normalize(0.5);
    EXPECT_NEAR(partial(take(sine, 8000), 440), 0.5, 1e-3);

    sine.reset();
    EXPECT_EQ(sine.lastOut(), 0);
    EXPECT_EQ(sine.tick(), 0);
}

TEST_F(Voices, AVoiceIsItsSourcesThroughTheFormantsOfItsPhoneme) {
    struct Formant {
        double frequency, radius, decibels;
    };
    const Formant kVvv[] = {{2000, 0.7, -20}, {5257, 0.75, -15}, {7171, 0.84, -3}, {9000, 0.9, 0}};
    // The same phoneme comes back every 32 numbers at another scale: 92 = 2 * 32 + 28 is phoneme
    // 28 with its formants raised by 1.1.
    for (auto [number, scale] : {std::pair{28, 0.9}, {60, 1.0}, {92, 1.1}, {124, 1.2}}) {
        seed_random(1);
        SingWave glottis("special:impuls20");
        glottis.setGainRate(1);
        glottis.noteOn();
        glottis.setFrequency(440);
        OneZero zero(-0.9);
        OnePole pole(0.9);
        std::vector<BiQuad> formants;
        for (const Formant& formant : kVvv) {
            formants.emplace_back().setResonance(scale * formant.frequency, formant.radius, true);
            formants.back().setGain(std::pow(10, formant.decibels / 20));
        }
        Signal expected(2000);
        for (double& sample : expected) {
            const double voiced = pole.tick(zero.tick(glottis.tick()));
            const double source = voiced + 0.01 * noise_tick();
            for (BiQuad& formant : formants) sample += formant.tick(source);
        }

        seed_random(1);
        VoicForm voice;
        voice.controlChange(VoicForm::kPhoneme, number);
        // Makes the formants arrive at once; a filter still on its way would not match the fixed
        // ones of the model.
        for (int k = 0; k < 4; ++k) voice.setFilterSweepRate(k, 5.0);
        EXPECT_THAT(take(voice, expected.size()), IsNear(expected)) << number;

        voice.quiet();
        voice.clear();
        EXPECT_EQ(peak(take(voice, 10)), 0);
    }
}

TEST_F(Voices, ReportWhatIsBeyondTheirTables) {
    EXPECT_STREQ(Phonemes::name(31), "zhh");
    EXPECT_EQ(Phonemes::name(32), nullptr);
    EXPECT_EQ(Phonemes::formantRadius(0, 4), 0);
    VoicForm voice;
    voice.setFilterSweepRate(-1, 0.5);
    EXPECT_THAT(complaints(), ElementsAre("Phonemes: name index is greater than 31!",
                                          "Phonemes: formantRadius partial is greater than 3!",
                                          "VoicForm: setFilterSweepRate filter argument outside range 0-3!"));

    voice.controlChange(VoicForm::kPhoneme, 200);
    const std::vector<std::string> lines = complaints();
    // Stops here on another count, since the lines below index as far as 14.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[1], "Phonemes: formantGain index is greater than 31!");
    EXPECT_EQ(lines[3], "Phonemes: formantFrequency index is greater than 31!");
    EXPECT_EQ(lines[14], "Phonemes: noiseGain index is greater than 31!");
    EXPECT_EQ(peak(take(voice, 100)), 0);
}

}  // namespace
}  // namespace murvo::zil
