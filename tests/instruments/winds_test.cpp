/*
 * Measures wind instruments by what their bores do to a note: the silence before the first wave,
 * the pitch, the strength of single partials and what is left after clearing. latency() turns the
 * length of the delays into an exact count, while the pitches of blown notes are compared in cents
 * within a tolerance. The last test moves a sphere and reads its distances, with no sound
 * involved.
 */
#include "instruments/listening.h"
#include "toolkit/instruments/winds/blow_botl.h"
#include "toolkit/instruments/winds/blow_hole.h"
#include "toolkit/instruments/winds/brass.h"
#include "toolkit/instruments/winds/clarinet.h"
#include "toolkit/instruments/winds/flute.h"
#include "toolkit/instruments/winds/saxofony.h"
#include "toolkit/instruments/winds/sphere.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

using Winds = InstrumentTest;

/// The number of silent samples before the first wave comes out of the bore.
size_t latency(const Signal& signal) {
    return std::ranges::find_if(signal, [](double sample) { return sample != 0; }) - signal.begin();
}

TEST_F(Winds, BoresAreAsLongAsTheNoteAsksUpToTheirLimit) {
    // Half a period at 220 Hz is 44100 / 440 = 100.2 samples, of which the bore takes 98. At 10 Hz
    // it would be 2205, and the limit of 1471 applies.
    EXPECT_EQ(latency(note(Clarinet(), 220)), 98u);
    EXPECT_EQ(latency(note(Clarinet(), 10)), 1471u);
    EXPECT_EQ(latency(note(Clarinet(), 30000)), 0u);
    // Two delays follow each other in the flute; the second is about 0.32 of the first, as 298 *
    // 0.32 = 95.4.
    EXPECT_EQ(latency(note(Flute(), 220)), 298u + 95);
    EXPECT_EQ(latency(note(Flute(), 100)), 551u + 176);
    EXPECT_THAT(complaints(), testing::IsEmpty());

    // The length asked for is 2 * 44100 / 30 + 3 = 2943 samples.
    Brass().setFrequency(30);
    Brass().setLip(0);
    EXPECT_THAT(complaints(), ElementsAre("DelayA: setDelay(2943) too big!",
                                          "Brass: setLip parameter is less than or equal to zero!"));
}

TEST_F(Winds, AReedSurvivesARateOfZeroAtRest) {
    Clarinet clarinet;
    clarinet.noteOff(0);
    clarinet.noteOn(220, 0);
    take(clarinet, 100);
    clarinet.stopBlowing(0);
    take(clarinet, 100);
    EXPECT_NEAR(cents(pitch_near(note(clarinet, 220, 0.8), 220), 220), 0, 8);
}

TEST_F(Winds, AReedInTheMiddleOfItsBoreLosesTheEvenPartialsAndKeepsThePitch) {
    Saxofony saxofony;
    const Signal nearEnd = note(saxofony, 220, 0.8, kSecond / 2);
    const double hz = pitch_near(nearEnd, 220);
    saxofony.setBlowPosition(0.5);
    take(saxofony, kSecond / 2);
    const Signal middle = take(saxofony, kSecond / 2);
    EXPECT_NEAR(cents(pitch_near(middle, 220), hz), 0, 8);
    EXPECT_LT(partial(middle, 2 * hz), 0.2 * partial(nearEnd, 2 * hz));
}

TEST_F(Winds, TheToneholeRaisesThePitchAndTheVentTheRegister) {
    const auto play = [](double tonehole, double vent) {
        BlowHole pipe;
        pipe.setTonehole(tonehole);
        pipe.setVent(vent);
        note(pipe, 220, 0.8);
        return take(pipe, kSecond / 4);
    };
    const double closed = pitch_near(play(0, 0), 220);
    EXPECT_NEAR(cents(closed, 220), 0, 25);
    EXPECT_NEAR(cents(pitch_near(play(1, 0), 220), 220), 80, 15);
    EXPECT_LT(partial(play(0, 1), closed), 0.1 * partial(play(0, 0), closed));
}

TEST_F(Winds, ClearingSilencesTheBoreAtOnce) {
    const auto afterClearing = [](auto&& wind) {
        note(wind, 440);
        // The breath stops first, since it would go on filling the bore after clear().
        wind.stopBlowing(1.0);
        take(wind, 2);
        wind.clear();
        return peak(take(wind, 500));
    };
    EXPECT_EQ(afterClearing(Clarinet()), 0);
    EXPECT_EQ(afterClearing(Saxofony()), 0);
    EXPECT_EQ(afterClearing(Brass()), 0);
    EXPECT_EQ(afterClearing(Flute()), 0);
    // What the tonehole's filter keeps is far weaker than the note, and the bottle's only a fading offset.
    EXPECT_LT(afterClearing(BlowHole()), 0.05);
    BlowBotl bottle;
    afterClearing(bottle);
    EXPECT_LT(peak(take(bottle, 500)), 0.003);
}

TEST(Sphere, MovesAndMeasuresDistancesFromItsSurface) {
    Sphere ball(2);
    // A reference into the ball, so the later comparison sees where tick() has moved it: 1 + 0.5 *
    // 2 = 2 along x.
    const Vector3D& centre = ball.getPosition();
    ball.setPosition(1, 1, 1);
    ball.setVelocity(2, 0, 4);
    ball.addVelocity(0, 4, 0);
    ball.tick(0.5);
    EXPECT_EQ(centre, Vector3D(2, 3, 3));

    Vector3D point;
    EXPECT_EQ(ball.getVelocity(point), 6);
    point.setX(5);
    point.setY(7);
    point.setZ(3);
    EXPECT_EQ(ball.getRelativePosition(point), Vector3D(3, 4, 0));
    // The sign is positive outside: the point lies 5 from the centre, so 5 - 2 = 3, and with
    // radius 8 it is 5 - 8 = -3.
    EXPECT_EQ(ball.isInside(point), 3);
    ball.setRadius(8);
    EXPECT_EQ(ball.isInside(point), -3);
}

}  // namespace
}  // namespace murvo::zil
