/*
 * Records with WvOut and checks the files from outside: the bytes at fixed places in a header, the
 * frames it states, and the samples as libsndfile and WvIn read them. Many recordings are ramps,
 * whose values give away a lost or repeated frame. A writer completes its file when it is closed,
 * destroyed or opened on another name, so files are read after that point. Further tests interrupt
 * a recording by a full disk, a killed process or a second thread, and expect a file whose header
 * matches its samples.
 */
#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "base/byte_order.h"
#include "support/restore.h"
#include "support/wait.h"
#include "toolkit/files/header_reader.h"
#include "toolkit/files/wv_in.h"
#include "toolkit/files/wv_out.h"
#include "toolkit/sound_files.h"

namespace murvo::zil {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using enum FileType;
using Writer = SoundFileTest;

/// The 16-bit samples 0, 1, 2 and on, which show any frame that is lost or written twice.
Signal counting(size_t frames) {
    // The ramp starts again at 30000, which keeps it within 16 bits for long recordings.
    Signal samples(frames);
    for (size_t i = 0; i < frames; ++i) samples[i] = i % 30000;
    return samples;
}

void record_counting(WvOut& writer, size_t frames) {
    // The writer multiplies by 32767 and rounds, which gives back the whole number exactly.
    for (double sample : counting(frames)) writer.tick(sample / 32767);
}

/// The frames that the header itself counts; libsndfile would make up for a wrong count.
uint64_t frames_in_header(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return read_sound_header(file, path).frames;
}

void expect_counting(const std::string& path, size_t frames) {
    EXPECT_EQ(frames_in_header(path), frames);
    EXPECT_EQ(read_sound(path).samples, counting(frames));
}

TEST_F(Writer, WritesWhatLibsndfileAndTheReaderRead) {
    // The sample rate is global, so it is put back for the tests that follow.
    const test::Restore rate(g_srate);
    Zil::setSampleRate(48000);
    Signal frames{0, 1, -1, 0.5, 2, -kInfinity, -0.25, 0.001};
    frames.resize(2 * 1500, 0.75);
    // The full scale of each integer format; 0 marks the floating-point formats, which are stored
    // without scaling or clipping.
    const std::pair<Zil::SampleFormat, double> formats[] = {
        {Zil::ZIL_SINT8, 127}, {Zil::ZIL_SINT16, 32767}, {Zil::ZIL_SINT32, 2147483647},
        {Zil::MY_FLOAT32, 0},  {Zil::MY_FLOAT64, 0},
    };
    for (FileType type : {WVOUT_WAV, WVOUT_SND, WVOUT_AIF, WVOUT_MAT}) {
        for (auto [format, fullScale] : formats) {
            const std::string path = "take"s + file_extension(type);
            SCOPED_TRACE(path + ", format " + std::to_string(format));
            // This writer is a temporary, so the file is complete at the end of the statement.
            WvOut("take", 2, type, format).tickFrame(frames.data(), 1500);

            Signal expected = frames;
            for (double& sample : expected) {
                const double scaled = fullScale * std::clamp(sample, -1.0, 1.0);
                // A MAT file holds doubles whatever format is asked for, so its samples stay as
                // they are, even 2 and minus infinity.
                if (type == WVOUT_MAT) continue;
                if (format == Zil::MY_FLOAT32) sample = static_cast<float>(sample);
                // Eight-bit WAV rounds down where the others round to nearest: 0.5 becomes 63.5,
                // which is stored as 63 there and as 64 elsewhere.
                if (fullScale)
                    sample = type == WVOUT_WAV && fullScale == 127 ? std::floor(scaled) : std::round(scaled);
            }
            const Sound sound = read_sound(path);
            EXPECT_EQ(sound.channels, 2);
            // The rate of 48000 does not come back from a MAT file, which reads as 44100.
            EXPECT_EQ(sound.rate, type == WVOUT_MAT ? 44100 : 48000);
            EXPECT_EQ(sound.samples, expected);

            WvIn reader(path, false, false);
            ASSERT_EQ(reader.getSize(), 1500u);
            // One file frame for each tick, so that nothing is interpolated whatever rate the file
            // states.
            reader.setRate(1);
            Signal read(frames.size());
            reader.tickFrame(read.data(), 1500);
            EXPECT_EQ(read, expected);
        }
    }
}

TEST_F(Writer, HeadersHaveTheirSizesInPlace) {
    const Signal silence(1000);
    const auto record = [&](const char* name, unsigned channels, FileType type, auto format,
                            unsigned frames) {
        WvOut(name, channels, type, format).tick(silence.data(), frames);
        return test::read_file(name);
    };
    // Replaces each place by the 32-bit number found there and adds the file size at the end, so
    // that one comparison ties the sizes in the header to the real one.
    const auto numbers = [](const std::string& file, std::endian order, std::vector<size_t> places) {
        for (size_t& place : places) place = load_bytes<uint32_t>(&file[place], order);
        places.push_back(file.size());
        return places;
    };
    using enum std::endian;
    // 1000 mono frames make 2000 bytes of data behind a header of 44. The first size leaves out
    // its own 8 bytes, 2044 - 8 = 2036, and 88200 is the bytes per second.
    EXPECT_THAT(numbers(record("a.wav", 1, WVOUT_WAV, Zil::ZIL_SINT16, 1000), little, {4, 28, 40}),
                ElementsAre(2036, 88200, 2000, 2044));
    const std::string snd = record("a.snd", 1, WVOUT_SND, Zil::ZIL_SINT16, 1000);
    // The data starts at 40: 24 bytes of header and 16 of text, padded with zeros.
    EXPECT_THAT(numbers(snd, big, {4, 8}), ElementsAre(40, 2000, 2040));
    EXPECT_EQ(snd.substr(24, 16), "Created by ZIL\0\0"s);
    const std::string aiff = record("a.aiff", 1, WVOUT_AIF, Zil::ZIL_SINT16, 1000);
    // The sound chunk counts 8 bytes of its own fields along with the data, hence 2008.
    EXPECT_THAT(numbers(aiff, big, {4, 22, 42}), ElementsAre(2046, 1000, 2008, 2054));
    // The rate is an 80-bit float: the exponent 0x400E stands for 2 to the power of 15, and the
    // mantissa begins with 0xAC44, which is 44100.
    EXPECT_EQ(aiff.substr(28, 10), "\x40\x0E\xAC\x44\0\0\0\0\0\0"s);
    // Floating-point samples need the longer AIFC form, which moves the size of the sound chunk 6
    // bytes on. 100 frames of two 4-byte samples plus 8 make 808.
    EXPECT_THAT(numbers(record("a.aif", 2, WVOUT_AIF, Zil::MY_FLOAT32, 100), big, {4, 22, 48}),
                ElementsAre(852, 100, 808, 860));

    const std::string packed = record("abc.mat", 1, WVOUT_MAT, Zil::MY_FLOAT64, 10);
    // A name of up to four letters is packed into its tag, so 0x30001 holds the length 3 and the
    // type 1.
    EXPECT_THAT(numbers(packed, native, {132, 164, 168, 180}), ElementsAre(128, 10, 0x30001, 80, 264));
    const std::string padded = record("longnames.mat", 1, WVOUT_MAT, Zil::MY_FLOAT64, 10);
    // A longer name has type and length in separate words and is padded to a multiple of 8, here 9
    // to 16, so both sizes grow by 16.
    EXPECT_THAT(numbers(padded, native, {132, 168, 172, 196}), ElementsAre(144, 1, 9, 80, 280));
    EXPECT_EQ(padded.substr(176, 16), "longnames\0\0\0\0\0\0\0"s);
}

TEST_F(Writer, ARawFileIsBigEndianAndNanIsSilence) {
    const double samples[] = {1, kNaN, -1};
    WvOut("a", 1, WVOUT_RAW, Zil::MY_FLOAT32).tick(samples, 3);
    // The samples are 32767, 0 and -32767 with the high byte first. The request for floats is
    // answered with 16-bit integers and a notice.
    EXPECT_EQ(test::read_file("a.raw"), "\x7f\xff\0\0\x80\1"s);
    EXPECT_EQ(output.err(), "[murvo](via WvOut): Using 16-bit signed integer data format for file a.raw.\n");
}

TEST_F(Writer, AHeaderNeverWrapsAroundAtFourGigabytes) {
    // At two bytes a frame this is exactly 2 to the power of 32 bytes, which would wrap to 0 in a
    // 32-bit field. The header is built in memory, so no such file is needed.
    const uint64_t frames = uint64_t{1} << 31;
    const auto size_at = [&](FileType type, size_t place, std::endian order) {
        return load_bytes<uint32_t>(&make_header(describe_file("a", 1, type, Zil::ZIL_SINT16), frames)[place],
                                    order);
    };
    EXPECT_GT(size_at(WVOUT_WAV, 4, std::endian::little), 0xFFFF0000);
    EXPECT_GT(size_at(WVOUT_AIF, 4, std::endian::big), 0xFFFF0000);
    EXPECT_GT(size_at(WVOUT_MAT, 132, std::endian::native), 0xFFFF0000);
    EXPECT_EQ(size_at(WVOUT_SND, 8, std::endian::big), kSndUnknownSize);
}

TEST_F(Writer, RecordsAgainAfterAnOpenHasFailed) {
    // This device can be opened, but every write to it fails as if the disk were full, so the
    // error comes from writing the header.
    std::filesystem::create_symlink("/dev/full", "full.wav");
    WvOut writer;
    const auto refused = [&](const char* name, unsigned channels, int type, int format) {
        EXPECT_THROW(writer.openFile(name, channels, FileType(type), Zil::SampleFormat(format)), ZilError);
        // After a failed open, samples must be dropped without being counted, and the same writer
        // must be ready for the next attempt.
        record_counting(writer, 2000);
        EXPECT_EQ(writer.getFrames(), 0u);
        // Takes the first printed line without its prefix; sizeof includes the closing zero, hence
        // the minus one.
        return drain(output).at(0).substr(sizeof kWvOutPrefix - 1);
    };
    EXPECT_EQ(refused("a", 0, 2, 2), "the channels argument must be greater than zero!");
    EXPECT_EQ(refused("a", 1, 2, 4), "Unknown data type specified (4).");
    EXPECT_EQ(refused("a", 1, 6, 2), "Unknown file type specified (6).");
    EXPECT_EQ(refused("a", 2, 1, 2),
              "ZIL RAW files are, by definition, always monaural (channels = 2 not supported)!");
    EXPECT_EQ(refused("nowhere/a", 1, 4, 2), "Could not create AIF file: nowhere/a.aif");
    EXPECT_EQ(refused("full", 1, 2, 2), "Could not write WAV header for file full.wav");

    const std::string longName(200, 'n');
    writer.openFile(longName, 1, WVOUT_WAV, Zil::ZIL_SINT16);
    record_counting(writer, 4410);
    EXPECT_EQ(writer.getTime(), 0.1);
    // Opening another file completes the one before, so the long one can be checked while the
    // writer is still in use.
    writer.openFile("next", 1, WVOUT_WAV, Zil::ZIL_SINT16);
    expect_counting(longName + ".wav", 4410);
}

TEST_F(Writer, AFullDiskLeavesAGoodFileOfWhatFitted) {
    // Exceeding the size limit would otherwise kill the process; with the signal ignored, the
    // write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    // The first limit is met while recording, the second while closing.
    for (size_t fitting : {2500, 5500}) {
        // Room for the 44-byte header, the samples and one byte more. That byte admits half a
        // sample, which must be gone from the finished file.
        const rlimit room{44 + 2 * fitting + 1, before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &room);
        WvOut writer("a", 1, WVOUT_WAV, Zil::ZIL_SINT16);
        record_counting(writer, 6000);
        writer.closeFile();
        // The soft limit alone was lowered, so it can be raised again without privileges. This
        // comes after the close, which has to cope with the limit as well.
        setrlimit(RLIMIT_FSIZE, &before);

        EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvOut): Error writing data to file."));
        EXPECT_EQ(std::filesystem::file_size("a.wav"), 44 + 2 * fitting);
        expect_counting("a.wav", fitting);
    }
}

TEST_F(Writer, AFileIsCompletedAtExitAndPlayableAfterAKill) {
    const auto record = [](const char* name) {
        static WvOut* writer;
        // The writer is never deleted, so no destructor completes the file; in the first case that
        // has to happen during exit.
        writer = new WvOut(name, 1, WVOUT_AIF, Zil::ZIL_SINT16);
        record_counting(*writer, 17000);
    };
    EXPECT_EXIT((record("exit"), std::exit(0)), testing::ExitedWithCode(0), "");
    expect_counting("exit.aif", 17000);
    EXPECT_EXIT((record("kill"), std::raise(SIGKILL)), testing::KilledBySignal(SIGKILL), "");
    // A kill leaves no chance to complete anything. The file must still be valid up to the last
    // header update, and here loses the final 616 of 17000 frames.
    expect_counting("kill.aif", 16384);
}

TEST_F(Writer, AnotherThreadCanCompleteAFileInMidRecording) {
    for (size_t round = 1; round <= 20; ++round) {
        WvOut writer("a", 1, WVOUT_WAV, Zil::ZIL_SINT16);
        std::atomic<size_t> ticks = 0;
        std::jthread audio([&](std::stop_token stop) {
            // The count is raised after the sample has been handed over, so a thread that reads a
            // count knows that at least so many frames were recorded.
            for (size_t i = 0; !stop.stop_requested(); ticks.store(++i, std::memory_order_release)) {
                writer.tick(i % 30000 / 32767.0);
                // Writers also come and go on this thread while the other one completes the open
                // files.
                if (i % 100 == 0) WvOut("passing", 1, WVOUT_RAW, Zil::ZIL_SINT16).tick(0);
            }
        });
        ASSERT_TRUE(test::wait_until([&] { return ticks > 300 * round; }));
        // Read before the detach, since frames recorded during it may or may not get in.
        const size_t least = ticks;
        zil_detach();

        const size_t frames = frames_in_header("a.wav");
        EXPECT_GE(frames, least);
        // Recording goes on for at least 2048 ticks after the file was completed, and none of them
        // may reach it.
        ASSERT_TRUE(test::wait_until([&] { return ticks > frames + 2048; }));
        // Assigning an empty thread asks the old one to stop and waits for it, so the writer is
        // used by one thread from here on.
        audio = {};
        EXPECT_EQ(writer.getFileName(), "");
        writer.closeFile();
        expect_counting("a.wav", frames);
    }
}

TEST_F(Writer, AnAutomaticNameTellsTheTimeAndNeverNamesAnEarlierTake) {
    std::tm local{};
    strptime("2023-12-21 03:40:12", "%F %T", &local);
    // Lets mktime work out whether daylight saving applies, so the hour stays 03 in the local
    // zone.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    for (const char* ending : {".aiff", "-2.aiff", "-3.aiff"}) {
        const std::string name = automatic_file_name("gig", WVOUT_AIF, when);
        EXPECT_EQ(name, "gig(Thu Dec 21 03h40m12 2023)"s + ending);
        // The file must exist before the next name is asked for, since that is what leads to -2
        // and then -3 for the same second.
        WvOut(name, 1, WVOUT_AIF, Zil::ZIL_SINT16).tick(0);
    }
}

}  // namespace
}  // namespace murvo::zil
