/*
 * Records into a LiSa, plays it back through its voices and compares buffer and output sample by
 * sample. Most tests fill the buffer with 1, 2, 3..., so an output value tells which position was
 * read, and a fraction tells how two neighbours were blended. Setting the duration comes first,
 * because it makes the buffer and resets the controls that earlier cases have changed.
 */
#include "ugen/sampling/lisa.h"

#include <sys/resource.h>

#include "support/captured_output.h"
#include "ugen/ticks.h"

namespace murvo::test {
namespace {

class LiSaTest : public testing::Test {
protected:
    /// Makes the buffer 1, 2, 3... and resets every control.
    void fill(int length) {
        lisa.setDuration(length);
        for (int i = 0; i < length; ++i) lisa.setValueAt(i + 1, i);
    }

    Samples contents() const {
        Samples samples(lisa.duration());
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = lisa.valueAt(i);
        return samples;
    }

    Samples listen(size_t count) { return feed(lisa, Samples(count)); }
    LiSaVoice& voice(int number = 0) { return *lisa.voice(number); }

    LiSa lisa;
};

TEST_F(LiSaTest, RecordsInALoopOrOnce) {
    lisa.setDuration(4);
    lisa.record(1);
    feed(lisa, {1, 2, 3, 4, 5});
    EXPECT_EQ(contents(), (Samples{5, 2, 3, 4}));

    lisa.setFeedback(0.5);
    lisa.setLoopEndRec(3);
    lisa.setLoopRec(0);
    // Recording goes on at index 1: 10 + 0.5 * 2 = 11, then 10 + 0.5 * 3 = 11.5. The third input
    // meets the loop end at 3 and stops the recording, so moving the position back does not start
    // it again.
    feed(lisa, {10, 10, 10});
    lisa.setRecPos(0);
    feed(lisa, {10, 10});
    EXPECT_EQ(contents(), (Samples{5, 11, 11.5, 4}));

    lisa.clear();
    EXPECT_EQ(contents(), Samples(4, 0));
}

TEST_F(LiSaTest, RecordsOverALoopWhoseFeedbackRanAway) {
    lisa.setDuration(2);
    lisa.record(1);
    lisa.setFeedback(2);
    // The two samples are doubled 200 times, beyond the range of a float. Infinity times a
    // feedback of 0 would be NaN, so the old content must be left out and not multiplied.
    feed(lisa, Samples(400, 1));
    lisa.setFeedback(0);
    feed(lisa, {3, 4});
    EXPECT_EQ(contents(), (Samples{3, 4}));
}

TEST_F(LiSaTest, ClearsAShortTakeWithoutTouchingTheRestOfALongBuffer) {
    const auto peak_kilobytes = [] {
        rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    lisa.setDuration(LiSa::kMaxLength);
    lisa.setValueAt(1, 1000);
    // Linux gives this peak in kilobytes. Clearing the whole buffer would touch all its pages and
    // raise it; clearing what was written does not.
    const long before = peak_kilobytes();
    lisa.clear();
    EXPECT_LT(peak_kilobytes() - before, 10'000);
    EXPECT_EQ(lisa.valueAt(1000), 0);
}

TEST_F(LiSaTest, FadesTheEndsOfARecording) {
    lisa.setDuration(10);
    lisa.setRecRamp(4);
    lisa.record(1);
    // The gain climbs by 1/4 a sample from 0, and falls so that it would reach 0 one sample after
    // the last.
    feed(lisa, Samples(10, 4));
    EXPECT_EQ(contents(), (Samples{0, 1, 2, 3, 4, 4, 4, 3, 2, 1}));
}

TEST_F(LiSaTest, RecordsOnlyInsideItsBuffer) {
    lisa.setDuration(2);
    lisa.setRecPos(-2);
    lisa.setLoopEndRec(5);
    lisa.record(1);
    // Inputs 1 and 2 fall on positions -2 and -1 and are dropped, as are 5 to 7 on positions 2 to
    // 4.
    feed(lisa, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(contents(), (Samples{3, 4}));
    EXPECT_EQ(lisa.valueAt(2), 0);
    EXPECT_EQ(lisa.recPos(), 5);
}

TEST_F(LiSaTest, AVoiceLoopsBouncesOrRunsOut) {
    const struct {
        double rate;
        int loop, bi;
        double start, position;
        Samples expected;
    } cases[] = {
        {1, 1, 0, 0, 0, {1, 2, 3, 1, 2, 3, 1}},         {-1, 1, 0, 0, 0, {1, 3, 2, 1, 3, 2, 1}},
        {0.5, 1, 0, 1, 2, {3, 2.5, 2, 2.5, 3, 2.5, 2}}, {1, 1, 1, 0, 0, {1, 2, 3, 3, 2, 1, 1}},
        {7, 1, 0, 0, 0, {1, 2, 3, 1, 2, 3, 1}},         {0.5, 0, 0, 0, 2, {3, 3.5, 4, 2, 0, 0, 0}},
        {-1, 0, 0, 0, 1, {2, 1, 0, 0, 0, 0, 0}},        {1, 1, 0, 3, 0, {4, 4, 4, 4, 4, 4, 4}},
    };
    // The default loop ends at duration - 1, so four samples loop as 1, 2, 3, and a rate of 7 acts
    // as 7 - 2 * 3 = 1. In a loop from 1 to 3, position 2.5 blends 3 with the 2 at the loop start;
    // without a loop the last sample blends with silence.
    for (const auto& [rate, loop, bi, start, position, expected] : cases) {
        fill(4);
        voice().setRate(rate);
        voice().setLoop(loop);
        voice().setBi(bi);
        voice().setLoopStart(start);
        voice().setPlayPos(position);
        voice().play(true);
        EXPECT_EQ(listen(7), expected) << "rate " << rate << " loop " << loop << " bi " << bi;
        EXPECT_EQ(voice().playing(), loop == 1);
    }
}

TEST_F(LiSaTest, MixesTheVoicesBelowItsLimit) {
    fill(8);
    for (const int number : {0, 1, 199}) voice(number).play(true);
    voice(1).setGain(10);
    voice(199).setGain(100);
    EXPECT_EQ(listen(2), (Samples{11, 22}));
    EXPECT_EQ(lisa.getVoice(), 2);
    lisa.setMaxVoices(200);
    // Voice 199 stood still while it was above the limit, so it now adds its first sample: 3 + 30
    // + 100.
    EXPECT_EQ(listen(1), (Samples{133}));
    lisa.setMaxVoices(1);
    EXPECT_EQ(listen(1), (Samples{4}));
    EXPECT_EQ(lisa.getVoice(), -1);
}

TEST_F(LiSaTest, FadesContinueFromTheLevelReached) {
    fill(8);
    // At rate 0 the voice stays on sample 0, which is 1, so the output is the level of the fade.
    voice().setRate(0);
    voice().rampUp(4);
    EXPECT_EQ(listen(6), (Samples{0, 0.25, 0.5, 0.75, 1, 1}));
    voice().rampDown(4);
    EXPECT_EQ(listen(3), (Samples{1, 0.75, 0.5}));
    // The step is 1 over the length of the new fade, wherever it starts: from 0.25 up by 1/8.
    voice().rampUp(8);
    EXPECT_EQ(listen(2), (Samples{0.25, 0.375}));
    voice().rampDown(4);
    EXPECT_EQ(listen(4), (Samples{0.5, 0.25, 0, 0}));
    EXPECT_EQ(lisa.getVoice(), 0);

    voice().rampUp(100);
    // Starting to play drops the fade and sounds at full level at once.
    voice().play(true);
    EXPECT_EQ(listen(1), (Samples{1}));
}

TEST_F(LiSaTest, TheInputCanChooseThePosition) {
    fill(9);
    voice(0).play(true);
    voice(1).play(true);
    voice(1).setLoopStart(4);
    voice(1).setGain(10);
    lisa.setTrack(LiSa::kPhase);
    // The size of the input, at most 1, spans a voice's own loop: 0.5 is position 4 in the loop
    // from 0 to 8 and 6 in the one from 4 to 8, so 5 + 70.
    EXPECT_EQ(feed(lisa, {0, -0.5, 3}), (Samples{51, 75, 99}));
    lisa.setTrack(LiSa::kPosition);
    // Here the input is a position, and voice 0 alone sounds.
    EXPECT_EQ(feed(lisa, {2.5, -1, 7.5, 100}), (Samples{3.5, 2, 4.5, 9}));
    lisa.setTrack(3);
    EXPECT_EQ(listen(1), (Samples{0}));
    EXPECT_EQ(voice().playPos(), 0);
}

TEST_F(LiSaTest, SingleSamplesAreBoundsChecked) {
    CapturedOutput output;
    fill(4);
    EXPECT_EQ(lisa.valueAt(3.5), 2.5);
    // The fraction is dropped, so this lands one past the four samples, and no message follows.
    lisa.setValueAt(7, 4.9);
    EXPECT_EQ(lisa.valueAt(4), 7);
    EXPECT_EQ(output.err(), "");

    EXPECT_EQ(lisa.valueAt(4.1), 0);
    EXPECT_EQ(lisa.setValueAt(9, kNaN), 9);
    EXPECT_EQ(contents(), (Samples{1, 2, 3, 4}));
    EXPECT_EQ(output.err(),
              "LiSa: trying to grab sample out of buffer range; ignoring"
              "LiSa: trying to put sample out of buffer range; ignoring");

    // The guard is read alone, not with sample 1 as its partner.
    lisa.setValueAt(kInfinity, 1);
    EXPECT_EQ(lisa.valueAt(4), 7);
}

TEST_F(LiSaTest, ADurationBelowOneSampleLeavesNoBuffer) {
    for (const double length : {0.5, -3.0, kNaN}) {
        fill(4);
        lisa.setDuration(length);
        lisa.record(1);
        lisa.setValueAt(1, 0);
        lisa.clear();
        voice().play(true);
        EXPECT_EQ(feed(lisa, {1, 1}), Samples(2, 0));
        EXPECT_EQ(voice().value(0) + lisa.valueAt(0) + lisa.duration(), 0);
    }
}

TEST_F(LiSaTest, WildControlsReadOnlyTheRecording) {
    using Control = void (LiSaVoice::*)(double);
    const Control controls[] = {&LiSaVoice::setRate, &LiSaVoice::setPlayPos, &LiSaVoice::setLoopStart,
                                &LiSaVoice::setLoopEnd};
    for (const Control control : controls) {
        for (const double wild : kWildValues) {
            for (int mode = 0; mode < 12; ++mode) {
                fill(4);
                lisa.setTrack(mode / 4);
                voice().setLoop(mode & 1);
                voice().setBi(mode & 2);
                voice().play(true);
                (voice().*control)(wild);
                for (const float sample : feed(lisa, {0.5, static_cast<float>(wild), 1, 1})) {
                    // NaN fails both comparisons, so it is caught as well.
                    ASSERT_TRUE(sample >= 0 && sample <= 4)
                        << sample << " for " << wild << " in mode " << mode;
                }
            }
        }
    }
}

}  // namespace
}  // namespace murvo::test
