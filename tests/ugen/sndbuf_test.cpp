/*
 * Writes small sound files into a temporary folder, reads them with a SndBuf and compares what it
 * plays. Samples that count 1, 2, 3... show which frame was read and how it was blended. Rate,
 * loop, interpolation and chunk size are set before the read and survive it, while the position
 * starts again and is therefore set afterwards. Other tests compare reading in chunks with reading
 * at once, and check the messages and the silence that follow a failed read.
 */
#include "ugen/sampling/sndbuf.h"

#include <sndfile.h>

#include <numeric>

#include "base/byte_order.h"
#include "support/captured_output.h"
#include "support/files.h"
#include "ugen/tables/sample_tables.h"
#include "ugen/ticks.h"

namespace murvo::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

class SndBufTest : public testing::Test {
protected:
    static void write(const char* path, const Samples& samples, int channels = 1, int rate = 44100,
                      int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
        SF_INFO info{0, rate, channels, format, 0, 0};
        SNDFILE* file = sf_open(path, SFM_WRITE, &info);
        ASSERT_TRUE(file) << sf_strerror(nullptr);
        // The count is in single values, not frames, so stereo data needs no division by the
        // channels.
        sf_write_float(file, samples.data(), samples.size());
        sf_close(file);
    }

    void load(const Samples& samples, int channels = 1, int rate = 44100) {
        write("sound.wav", samples, channels, rate);
        player.read("sound.wav");
    }

    /// Writes a FLAC file of 100 frames whose header announces another number.
    static void write_lying_file(const char* path, uint32_t announced) {
        write(path, Samples(100, 0.5), 1, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        std::string bytes = read_file(path);
        // In a FLAC file the low 32 bits of the frame count start at byte 22, in big-endian order.
        // The sound data stays as it was, so the file can be opened but ends early.
        store_bytes(&bytes[22], announced, std::endian::big);
        write_file(path, bytes);
    }

    static Samples counting(size_t count) {
        Samples samples(count);
        std::iota(samples.begin(), samples.end(), 1.0f);
        return samples;
    }

    TempFolder folder;
    CapturedOutput output;
    SndBuf player;
};

TEST_F(SndBufTest, PlaysAtAnyRateOnceOrInALoop) {
    const struct {
        double rate;
        int loop, interp, start;
        Samples expected;
    } cases[] = {
        {1, 0, 1, 0, {1, 2, 3, 4, 0, 0}},       {1, 1, 1, 0, {1, 2, 3, 4, 1, 2}},
        {0.5, 1, 1, 2, {3, 3.5, 4, 2, 1, 1.5}}, {0.5, 1, 0, 2, {3, 3, 4, 4, 1, 1}},
        {-1, 0, 1, 9, {0, 4, 3, 2, 1, 1}},      {-1, 1, 1, 0, {1, 4, 3, 2, 1, 4}},
        {11, 1, 1, -3, {2, 1, 4, 3, 2, 1}},     {0.5, 0, 2, 2, {3, 3, 4, 4, 0, 0}},
    };
    // In a loop the position wraps: a start of -3 in four frames is 1, and a rate of 11 acts as
    // -1. Without one it is held at the ends, so a start of 9 gives silence first and frame 0
    // repeats at the other end. Linear reading at 3.5 blends the last frame with silence even in a
    // loop: 4 / 2 = 2.
    for (const auto& [rate, loop, interp, start, expected] : cases) {
        player.setRate(rate);
        player.setLoop(loop);
        player.setInterp(interp);
        load(counting(4));
        player.setPos(start);
        EXPECT_EQ(play(player, 6), expected) << "rate " << rate << " loop " << loop << " interp " << interp;
    }
}

TEST_F(SndBufTest, AnUnknownInterpolationHoldsTheOutputWhileThePositionMoves) {
    load(counting(8));
    play(player, 2);
    player.setInterp(7);
    EXPECT_EQ(play(player, 2), (Samples{2, 2}));
    EXPECT_EQ(player.pos(), 4);
}

TEST_F(SndBufTest, KeepsThePitchOfASoundAtAnotherSampleRate) {
    load(counting(4), 1, 22050);
    // The file has half the output rate, so the position moves by 0.5 a sample. length() counts
    // output samples, hence 8 for 4 frames, and rate() stays what the user set.
    EXPECT_EQ(play(player, 4), (Samples{1, 1.5, 2, 2.5}));
    EXPECT_EQ(player.length(), 8);
    EXPECT_EQ(player.rate(), 1);
}

TEST_F(SndBufTest, AChangeOfChannelActsOneSampleLate) {
    load({1, -1, 2, -2, 3, -3}, 2);
    player.setChannel(1);
    // Channels 2 and -1 do not exist in a stereo file, so the choice of channel 1 stands.
    player.setChannel(2);
    player.setChannel(-1);
    // The first sample still comes from channel 0. The mono sound loaded next has no channel 1 and
    // plays its only one.
    EXPECT_EQ(play(player, 4), (Samples{1, -2, -3, 0}));
    load(counting(2));
    EXPECT_EQ(play(player, 2), (Samples{1, 2}));
}

TEST_F(SndBufTest, SincInterpolationRemovesWhatWouldAlias) {
    // At twice the speed 2205 Hz becomes 4410 Hz, and 17640 Hz would fold back to 8820 Hz.
    Samples tones(4000);
    for (size_t i = 0; i < tones.size(); ++i)
        tones[i] = std::sin(kTwoPi * i / 20) + std::sin(kTwoPi * i / 2.5);
    load(tones);
    player.setLoop(1);
    player.setInterp(SndBuf::kSinc);
    player.setRate(7);
    // One tick at another speed makes sure that the filter follows a later change of rate.
    player.tick();
    player.setRate(2);
    const Samples out = play(player, 2000);
    // A full sine over 2000 samples has magnitude 1000, so the wanted tone must come through at
    // its full level.
    EXPECT_NEAR(magnitude_at(out, 4410) / 1000, 1, 0.02);
    EXPECT_NEAR(magnitude_at(out, 8820) / 1000, 0, 0.02);
}

TEST(Sinc, TableFollowsTheWindowedFormula) {
    for (double x = -14.9; x < 15; x += 0.1) {
        // The table holds the sinc under a raised cosine that would reach 0 at 16; the computed
        // form has no window.
        const double windowed = sndbuf_sinc(x, SincMethod::kComputed) * std::pow(std::cos(kPi * x / 32), 2);
        EXPECT_NEAR(sndbuf_sinc(x), windowed, 5e-4) << x;
    }
    EXPECT_NEAR(sndbuf_sinc(0.5, SincMethod::kComputed), 2 / kPi, 1e-12);
    // Without interpolation the nearest entry answers, here the one for 0; 15.5 lies past the end
    // of the table.
    EXPECT_EQ(sndbuf_sinc(0.03, SincMethod::kTable), 1);
    EXPECT_EQ(sndbuf_sinc(15.5), 0);
}

TEST_F(SndBufTest, AFinishedSoundIsSilent) {
    for (const int interp : {0, 1, 2}) {
        player.setInterp(interp);
        player.setRate(3);
        player.read("special:impuls10");
        EXPECT_EQ(play(player, 500).back(), 0) << interp;
        load(Samples(50, 1));
        EXPECT_EQ(play(player, 50).back(), 0) << interp;
        // 50 ticks at a rate of 3 would lead to 150, but the position stops at the end.
        EXPECT_EQ(player.pos(), 50);
    }
}

TEST_F(SndBufTest, ChunksSoundTheSameAsAWholeFile) {
    for (const double rate : {1.0, -0.7, 9.3}) {
        for (const int interp : {0, 1, 2}) {
            const auto played = [&](int chunks) {
                player.setChunks(chunks);
                player.setRate(rate);
                player.setInterp(interp);
                player.setLoop(1);
                // 500 values in stereo are 250 frames, which chunks of 7 do not divide, so the
                // last chunk is a short one. Fast and backward rates cross its borders in both
                // directions.
                load(counting(500), 2);
                return play(player, 400);
            };
            EXPECT_EQ(played(7), played(0)) << rate << " " << interp;
        }
    }
    player.setChunks(7);
    load(counting(500), 2);
    // Positions here count single values across both channels: index 201 holds 202.
    EXPECT_EQ(player.valueAt(201), 202);
}

TEST_F(SndBufTest, ChunksAreReadWhenReachedAndThenTheFileIsClosed) {
    const auto open_files = [] {
        // The iterator's own descriptor is part of both counts and cancels out.
        return std::ranges::distance(std::filesystem::directory_iterator("/proc/self/fd"));
    };
    const auto before = open_files();
    player.setChunks(1000);
    load(counting(2500));
    // Stops inside the second of three chunks, so the file is still needed. The next 20 samples
    // pass frame 2000, the last chunk is read, and the file can be closed.
    play(player, 1990);
    EXPECT_EQ(open_files(), before + 1);
    play(player, 20);
    EXPECT_EQ(open_files(), before);
}

TEST_F(SndBufTest, ChunksOfACompressedFileHoldWhatAWholeReadGives) {
    Samples sine(20000);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.5f * std::sin(kTwoPi * 440 * i / 44100);
    const struct {
        const char* path;
        int format;
    } files[] = {
        {"sine.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"sine.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"sine.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    for (const auto& [path, format] : files) {
        write(path, sine, 1, 44100, format);
        player.setChunks(0);
        player.read(path);
        Samples whole;
        for (int frame = 0; frame < player.samples(); ++frame) whole.push_back(player.valueAt(frame));
        // An encoder may pad the sound, so the decoded file can be longer than what was written.
        ASSERT_GE(whole.size(), sine.size()) << path;

        // Out of order: an earlier chunk after a later one, then a jump ahead, then the rest from the end.
        constexpr int kChunk = 300;
        player.setChunks(kChunk);
        player.read(path);
        // A compressed file has to be decoded from an earlier point after a jump, which is where
        // frames could be shifted. Going back to front makes nearly all remaining chunks need such
        // a jump.
        std::vector<int> chunks{3, 0, 8};
        for (int chunk = (player.samples() - 1) / kChunk; chunk >= 0; --chunk) chunks.push_back(chunk);
        float worst = 0;
        for (const int chunk : chunks) {
            for (int frame = chunk * kChunk; frame < std::min((chunk + 1) * kChunk, player.samples());
                 ++frame) {
                worst = std::max(worst, std::fabs(player.valueAt(frame) - whole[frame]));
            }
        }
        // Far below one step of 16 bits: a frame from elsewhere in a sine of half scale is off by about 0.1.
        EXPECT_LT(worst, 1e-6) << path;
        EXPECT_EQ(output.err(), "") << path;
    }
}

TEST_F(SndBufTest, AChunkThatCannotBeReachedIsReportedOnce) {
    write_lying_file("lying.flac", 1000);
    player.setChunks(100);
    player.read("lying.flac");
    // The file really has 100 frames. Three requests fall into the chunk from 500 and one into
    // that from 700, yet one message comes.
    for (const int frame : {500, 501, 700, 500}) EXPECT_EQ(player.valueAt(frame), 0) << frame;
    EXPECT_EQ(output.err(), "[murvo](via SndBuf): cannot seek to frame 500 of 'lying.flac'...\n");
}

TEST_F(SndBufTest, ReadsTheBuiltInTables) {
    player.read("special:sinewave");
    EXPECT_EQ(player.length(), 2048);
    EXPECT_EQ(player.valueAt(256), 1);

    player.read("some/folder/special:impuls10.raw");
    // The name is found behind a folder and before an extension. 256 frames at 22050 Hz last 512
    // output samples.
    EXPECT_EQ(player.length(), 512);
    EXPECT_EQ(player.valueAt(3), impuls10_data()[3] / 32767);
    // The frame just past the end repeats the first one; positions beyond it or below 0 read as 0.
    EXPECT_EQ(player.valueAt(256), player.valueAt(0));
    EXPECT_EQ(player.valueAt(257), 0);
    EXPECT_EQ(player.valueAt(-1), 0);

    player.read("special:glot_pop");
    EXPECT_EQ(player.length(), glot_pop_data().size());
    EXPECT_EQ(output.err(), "");
}

TEST_F(SndBufTest, ReadsRawFilesAsMonoWords) {
    const int16_t words[] = {16384, -8192};
    write_file("a.raw", {reinterpret_cast<const char*>(words), sizeof words});
    player.read("a.raw");
    // A word is divided by 32768: 16384 becomes 0.5.
    EXPECT_EQ(play(player, 3), (Samples{0.5, -0.25, 0}));
    EXPECT_EQ(output.err(),
              "[murvo](via SndBuf) a.raw :: type is '.raw'...\n    assuming 16 bit signed mono (PCM)\n");
}

TEST_F(SndBufTest, AFailedReadSaysWhyAndLeavesNoSound) {
    // The raw reading depends on the lower-case extension, so this file goes to the library, which
    // does not know its format.
    write_file("noise.RAW", std::string(100, 'x'));
    write_lying_file("huge.flac", 0xFFFFFFFF);
    const struct {
        const char* path;
        const char* message;
        int channels;
    } cases[] = {
        {"missing.wav", R"(\[murvo\]\(via SndBuf\): cannot stat file 'missing.wav'\.\.\..)", 0},
        {"noise.RAW",
         R"(.*: sndfile error '1' opening 'noise.RAW'\.\.\..\[murvo\]\(via SndBuf\): \(reason: .+\).)", 0},
        {"huge.flac", R"(\[murvo\]\(via SndBuf\): cannot load 'huge.flac'.)", 0},
        {"special:aah", R"(\[murvo\]\(via SndBuf\): cannot load 'special:aah'.)", 1},
    };
    for (const auto& [path, message, channels] : cases) {
        // A good stereo sound is loaded first, so that anything left of it after the failure would
        // show.
        load(counting(4), 2);
        output.clear();
        player.read(path);
        // The whole text must match; the last dot of each pattern stands for the newline.
        EXPECT_THAT(output.err(), MatchesRegex(message));
        EXPECT_EQ(player.samples(), 0);
        EXPECT_EQ(player.length(), 0);
        EXPECT_EQ(player.channels(), channels);
        EXPECT_EQ(play(player, 2), Samples(2, 0));
    }
}

TEST_F(SndBufTest, AShortReadPlaysWhatCameFromTheStart) {
    load(counting(500));
    // This position belongs to the old sound and would lie past the end of the new one; reading
    // must go back to the start.
    player.setPos(400);
    write_lying_file("short.flac", 200);
    player.read("short.flac");
    EXPECT_THAT(output.err(),
                HasSubstr("[murvo](via SndBuf): read 100 rather than 200 frames from short.flac\n"));
    const Samples out = play(player, 101);
    EXPECT_EQ(out[0], 0.5);
    EXPECT_EQ(out[100], 0);
}

TEST_F(SndBufTest, WildRatesAndEmptySoundsStayInBounds) {
    for (const int frames : {0, 1, 5}) {
        for (const double wild : kWildValues) {
            for (const int mode : {0, 1, 2, 3, 4, 5}) {
                player.setLoop(mode % 2);
                player.setInterp(mode / 2);
                player.setRate(wild);
                // The rate is already wild during the read; phase and offset become wild after it.
                // The modes cover interpolations 0 to 2 with and without a loop.
                load(Samples(frames, 1));
                player.setPhase(wild);
                player.phaseOffset(wild);
                for (const float sample : play(player, 3)) {
                    // The sound is all ones, so a larger value must come from outside it. A NaN
                    // sample fails the comparison too.
                    ASSERT_LE(std::fabs(sample), frames == 0 || std::isnan(wild) ? 0 : 1) << wild;
                }
                ASSERT_TRUE(player.pos() >= 0 && player.pos() <= frames) << wild;
            }
        }
    }
}

}  // namespace
}  // namespace murvo::test
