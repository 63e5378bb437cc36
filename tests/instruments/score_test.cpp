/*
 * Tests the layer that turns scores into notes: a Voicer shares notes among instruments, a Table
 * is read by position, and PLOVA parses lines of text into messages. The voicer plays recording
 * listeners, so a test can compare the exact calls each voice got, with keys already turned into
 * hertz and 0 to 128 into 0 to 1. As a listener sounds a steady 1, the voicer's output tells how
 * many voices are sounding. The files for Table and PLOVA are written by the tests themselves.
 */
#include "base/byte_order.h"
#include "base/util_string.h"
#include "instruments/listening.h"
#include "support/files.h"
#include "toolkit/instruments/score/plova.h"
#include "toolkit/instruments/score/table.h"
#include "toolkit/instruments/score/voicer.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Writes down how it is played, and sounds a steady 1.
struct Listener : Instrmnt {
    void noteOn(double hz, double amplitude) override { calls.push_back(format("on %g %g", hz, amplitude)); }
    void noteOff(double amplitude) override { calls.push_back(format("off %g", amplitude)); }
    void setFrequency(double hz) override { calls.push_back(format("freq %g", hz)); }
    void controlChange(int number, double value) override { calls.push_back(format("%d=%g", number, value)); }
    double tick() override { return lastOutput_ = 1; }

    std::vector<std::string> calls;
};

// The listeners belong to the fixture, so they outlive the voicer in each test, which is given
// their addresses.
struct Score : InstrumentTest {
    test::TempFolder folder;
    Listener a, b, c;
};

// With a release time of 0 a voice is free as soon as its note is off. Group 1 has two voices, a
// and b.
TEST_F(Score, VoicerTakesAFreeVoiceOfTheGroupOrElseItsOldest) {
    Voicer voicer(3, 0);
    EXPECT_EQ(voicer.tick(), 0);
    voicer.addInstrument(&a, 1);
    voicer.addInstrument(&b, 1);
    voicer.addInstrument(&c, 2);
    voicer.addInstrument(&c, 3);
    EXPECT_THAT(complaints(), ElementsAre("Voicer: Maximum number of voices already added!!"));

    // No voice is in group 3, because the fourth instrument was refused. The tags of successful
    // notes count up from 23456.
    EXPECT_EQ(voicer.noteOn(57, 64, 3), -1);
    EXPECT_EQ(voicer.noteOn(57, 64, 1), 23456);
    EXPECT_EQ(voicer.noteOn(69, 128, 1), 23457);
    // Both voices of the group are busy, so the older note on a gives way, without a noteOff
    // first.
    voicer.noteOn(81, 32, 1);
    // The type of the first argument picks the overload: a double is a key, a long is a tag.
    voicer.noteOff(81.0, 64.0, 1);
    voicer.noteOn(45, 32, 1);
    voicer.silence();
    EXPECT_THAT(a.calls, ElementsAre("on 220 0.5", "on 880 0.25", "off 0.5", "on 110 0.25", "off 0.5"));
    EXPECT_THAT(b.calls, ElementsAre("on 440 1", "off 0.5"));
    EXPECT_THAT(c.calls, IsEmpty());

    // The output is the sum over the number of voices: a and b give 2, divided by 3. lastOut keeps
    // the undivided sum, and the left channel has half of it. Without a, it is 1 / 2.
    EXPECT_DOUBLE_EQ(voicer.tick(), 2 / 3.0);
    EXPECT_EQ(voicer.lastOut(), 2);
    EXPECT_EQ(voicer.lastOutLeft(), 1);
    voicer.removeInstrument(&a);
    EXPECT_EQ(voicer.tick(), 0.5);
}

TEST_F(Score, VoicerLetsAReleasedVoiceRingBeforeItIsFree) {
    // The half sample keeps the count at three ticks whichever way the last bit of the product
    // rounds.
    Voicer voicer(2, 3.5 / 44100);
    voicer.addInstrument(&a);
    voicer.addInstrument(&b);
    voicer.noteOn(57, 64);
    voicer.noteOff(voicer.noteOn(57, 64), 0.0);
    // Both voices sound for three ticks, then a alone gives 1 / 2. After that b is free and takes
    // the next note.
    EXPECT_THAT(take(voicer, 5), ElementsAre(1, 1, 1, 0.5, 0.5));
    voicer.noteOn(69, 64);
    EXPECT_EQ(b.calls.back(), "on 440 0.5");
}

TEST_F(Score, VoicerControlsAGroupOrOneNote) {
    Voicer voicer(2, 0);
    voicer.addInstrument(&a, 1);
    voicer.addInstrument(&b, 1);
    const long tag = voicer.noteOn(57, 128, 1);
    // A bend of 0 lowers the note by an octave, 220 to 110 Hz, and 128 raises it by one, 110 to
    // 220.
    voicer.pitchBend(tag, 0.0);
    voicer.setFrequency(69.0, 1);
    voicer.setFrequency(tag, 45.0);
    voicer.pitchBend(128.0, 1);
    voicer.controlChange(tag, 2, 100.0);
    voicer.controlChange(4, 50.0, 1);
    // No note has this tag, so no listener may record the call.
    voicer.controlChange(tag + 1, 2, 1.0);
    EXPECT_THAT(a.calls,
                ElementsAre("on 220 1", "freq 110", "freq 440", "freq 110", "freq 220", "2=100", "4=50"));
    EXPECT_THAT(b.calls, ElementsAre("freq 440", "freq 880", "4=50"));
}

TEST_F(Score, TableInterpolatesAndStopsAtItsEnds) {
    // Four big-endian numbers, 10 to 40, and three stray bytes: 35 / 8 gives a length of 4, and
    // the rest is ignored.
    std::string bytes(4 * 8 + 3, '\0');
    for (int i = 0; i < 4; ++i) store_bytes(&bytes[8 * i], 10.0 * (i + 1), std::endian::big);
    test::write_file("ramp", bytes);
    Table table("ramp");
    EXPECT_EQ(table.getLength(), 4);
    // 2.5 falls halfway between 30 and 40. Index 3 is the last entry and must not read a neighbour
    // beyond it. NaN counts as below zero.
    EXPECT_THAT(run(table, {2.5, 3, 7, -1, kNaN}), ElementsAre(35, 40, 40, 10, 10));
    EXPECT_THAT(complaints(), ElementsAre("Table: Index (7) exceeds table length ... sticking at end!",
                                          "Table: Index (-1) is less than zero ... setting to zero!",
                                          "Table: Index (nan) is less than zero ... setting to zero!"));

    test::write_file("empty", "");
    EXPECT_EQ(Table("empty").tick(1), 0);
    EXPECT_THROW(Table("none"), ZilError);
    EXPECT_THAT(complaints(), ElementsAre("[murvo](via Table): Couldn't stat or find file (none)."));
}

TEST_F(Score, PlovaReadsEachMessageByItsRules) {
    // Worth noting among the rows: "=2.0" comes out as a time of -2, a value of 7.9 is cut to 7
    // where a whole number is due, and the remainder may be longer than 2000 characters.
    const std::pair<std::string, std::string> cases[] = {
        // type, time, channel, the two values, the remainder
        {"Volume 0.5 1 64.0\n", "176 0.5 1 7 64 "},
        {" \tNoteOn,=2.0, 3  60 100 and more\n", "144 -2 3 60 100  and more\n"},
        {"ControlChange 0 1 7.9 100.5", "176 0 1 7 100.5 \n"},
        {"AfterTouch 0 1 33\n", "208 0 1 33 33 "},
        {"Undefined 1 2 3\n", "249 1 2 0 0 "},
        {"Strumming 0 1\n", "176 0 1 1090 127 "},
        {"Chord 0 1 60 C, E  G\n", "2002 0 1 60 0 C, E  G"},
        {"OpenFile 0 1 my score.txt\n", "256 0 1 0 0 my score.txt"},
        {"OpenFile 0 1\n", "256 0 1 0 0 "},
        {"NoteOff\n", "128 0 0 0 0 "},
        {"Chord 0 1 60 C " + std::string(2000, 'x'), "2002 0 1 60 0 C " + std::string(2000, 'x')},
    };
    for (const auto& [line, expected] : cases) {
        PLOVA parser;
        const long type = parser.parseThis(line);
        EXPECT_EQ(format("%ld %g %ld %g %g %s", type, parser.getDelta(), parser.getChannel(),
                         parser.getByteTwo(), parser.getByteThree(), parser.getRemainderString().c_str()),
                  expected);
    }

    // Gaps and fields of 32 characters are too long for the parser, which must refuse the line
    // with type 0 and print nothing.
    const std::string gap(32, ' ');
    for (const std::string& line : {std::string(), std::string(" ,\t\n"), gap + "Clock", "Clock" + gap + "0",
                                    "Clock " + std::string(32, '1')}) {
        EXPECT_EQ(PLOVA().parseThis(line), 0) << line;
    }
    EXPECT_THAT(complaints(), IsEmpty());
}

TEST_F(Score, PlovaReadsAFileToItsEnd) {
    test::write_file("score", "/ tune\n\nNoteOn 0 1 60.7 99.9\nnoteon 0\nNoteOff 1 1 60 0");
    // The constructor already reads the first message, past the comment and the empty line, so the
    // getters work before any call of nextMessage.
    PLOVA score("score");
    EXPECT_EQ(score.getMessageTypeString(), "NoteOn");
    EXPECT_EQ(score.getByteTwoInt(), 60);
    EXPECT_EQ(score.getByteThreeInt(), 99);
    // Type names are case-sensitive: "noteon" is printed as unreadable and skipped. The last line
    // has no newline and must still be read.
    EXPECT_EQ(score.nextMessage(), 128);
    EXPECT_EQ(score.nextMessage(), -1);
    EXPECT_EQ(score.getType(), -1);
    EXPECT_EQ(output.out(),
              "// CommentLine: / tune\n\nCouldn't parse this message field: =noteon\n noteon 0\n\n"
              "// End of Score. Thanks for using PLOVA!!\n");

    // Without a file there is nothing to read, which counts as the end of the score.
    EXPECT_EQ(PLOVA().nextMessage(), -1);
    EXPECT_THROW(PLOVA("none"), ZilError);
    EXPECT_EQ(output.err(), "[murvo](via PLOVA): Could not open or find file (none).\n");
}

// Each match adds its name and a comma. Type 0 matches 56 entries with empty names and so gives
// bare commas, while a type that matches nothing gives an empty string.
TEST_F(Score, PlovaNamesTypesAndControllers) {
    EXPECT_EQ(PLOVA::whatsThisController(4),
              "FootControl,NoiseLevel,PickPosition,BowPosition,BowBeta,ReedRestPos,StrikePosition,");
    EXPECT_EQ(PLOVA::whatsThisType(3001), "Frequency,");
    EXPECT_EQ(PLOVA::whatsThisType(0), std::string(56, ','));
    EXPECT_EQ(PLOVA::whatsThisType(1), "");
}

}  // namespace
}  // namespace murvo::zil
