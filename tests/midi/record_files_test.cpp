/*
 * Checks the files of MIDI records byte for byte, through a writer, a reader and a class that does
 * both. A record takes twelve bytes: three of message, a zero, then the time as a little-endian
 * double. The fixture's message and time are filled by reads, so a test can also see what a failed
 * read leaves in them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <bit>

#include "lib/midi/midi_files.h"
#include "support/files.h"

namespace murvo::test {
namespace {

using namespace std::string_literals;

// 44100.0 is 0x40E5888000000000, stored lowest byte first after the zero. The s suffix keeps the
// zeros, at which a plain C string would end.
const std::string kNoteAtOneSecond = "\x90\x3C\x64\0\0\0\0\0\x80\x88\xE5\x40"s;
const std::string kProgramAtSampleTwo = "\xC1\x05\0\0\0\0\0\0\0\0\0\x40"s;

class RecordFiles : public testing::Test {
protected:
    TempFolder folder;
    MidiMsg message;
    double time = 0;
};

TEST_F(RecordFiles, EachWriteIsInTheFileAtOnce) {
    write_file("take", std::string(100, 'x'));
    MidiMsgOut out;
    ASSERT_TRUE(out.open("take"));
    // 400 is 0x190, of which the low byte 0x90 reaches the file.
    EXPECT_TRUE(out.write({400, 60, 100}, 44100));
    EXPECT_TRUE(out.write({0xC1, 5, 0}, 2));
    EXPECT_EQ(read_file("take"), kNoteAtOneSecond + kProgramAtSampleTwo);
}

TEST_F(RecordFiles, ReadsAndWritesShareOnePosition) {
    write_file("take", kNoteAtOneSecond + kNoteAtOneSecond + kNoteAtOneSecond + "\x80\x40\0\0torn"s);
    MidiRW file;
    ASSERT_TRUE(file.open("take"));
    EXPECT_TRUE(file.read(message, time));
    EXPECT_EQ(message, MidiMsg(0x90, 60, 100));
    EXPECT_EQ(time, 44100);
    // The first read ended at byte 12, so this replaces the second record, and the next read takes
    // the third from byte 24.
    EXPECT_TRUE(file.write({0xC1, 5, 0}, 2));
    EXPECT_TRUE(file.read(message, time));
    EXPECT_FALSE(file.read(message, time));
    EXPECT_EQ(message, MidiMsg(0x80, 64, 0));
    EXPECT_TRUE(file.write({0xC1, 5, 0}, 2)) << "it follows the torn record";
    EXPECT_EQ(read_file("take"), kNoteAtOneSecond + kProgramAtSampleTwo + kNoteAtOneSecond +
                                     "\x80\x40\0\0torn"s + kProgramAtSampleTwo);
}

TEST_F(RecordFiles, ACutLastRecordIsReadOnceAsFarAsItGoes) {
    write_file("take", kNoteAtOneSecond + "\x80\x40\0\0torn"s);
    MidiMsgIn in;
    ASSERT_TRUE(in.open("take") && in.read(message, time));
    const auto read_from_zeros = [&] {
        message = {};
        time = 0;
        return in.read(message, time);
    };
    EXPECT_FALSE(read_from_zeros());
    EXPECT_EQ(message, MidiMsg(0x80, 64, 0));
    // The file holds four of the eight time bytes; the others keep the zeros set before the read.
    EXPECT_EQ(time, std::bit_cast<double>(std::array<char, 8>{'t', 'o', 'r', 'n'}));
    for (int at_the_end = 0; at_the_end < 2; ++at_the_end) {
        EXPECT_FALSE(read_from_zeros());
        EXPECT_EQ(message, MidiMsg());
        EXPECT_EQ(time, 0);
    }
}

TEST_F(RecordFiles, FailuresAreReported) {
    MidiMsgIn in;
    EXPECT_FALSE(in.open("missing"));
    EXPECT_FALSE(in.read(message, time));
    EXPECT_FALSE(in.close());

    MidiMsgOut out;
    EXPECT_FALSE(out.write(message, 0));
    ASSERT_TRUE(out.open("/dev/full"));
    EXPECT_FALSE(out.write(message, 0));
    // Nobody reads from this FIFO, so a blocking open for writing would hang; open() must return
    // false instead.
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    EXPECT_FALSE(out.open("pipe"));
}

TEST_F(RecordFiles, DetachingClosesTheWritersOnly) {
    MidiRW both;
    MidiMsgOut out;
    MidiMsgIn in;
    // The temporary MidiRW is destroyed before midirw_detach() runs, which must then no longer
    // reach it.
    ASSERT_TRUE(both.open("a") && out.open("b") && in.open("a") && MidiRW().open("gone"));
    midirw_detach();
    EXPECT_FALSE(both.close());
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(in.close());
    EXPECT_TRUE(out.open("b") && out.write(message, 0));
}

}  // namespace
}  // namespace murvo::test
