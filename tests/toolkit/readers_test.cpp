/*
 * Checks how WvIn and WaveLoop open sound files and play them. Most tests build a file as a string
 * of bytes, patch fields of its header or cut its end, write it to disk and open it; others call
 * read_sound_header() on the bytes in memory. Files up to FileFrames::kMostFramesHeldWhole frames
 * are held whole and longer ones are read in chunks, and both paths are tested for damage.
 * Replaced array forms of new record the largest request, which shows how much memory a header can
 * make a reader ask for. Failures are judged by the exception, the printed message and what the
 * reader plays afterwards.
 */
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include "base/byte_order.h"
#include "toolkit/files/file_frames.h"
#include "toolkit/files/header_writer.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/sound_files.h"

namespace {

/// The largest array asked for since it was last set to 0. A reader's sample buffer is one.
std::atomic<size_t> g_largestArray = 0;

}  // namespace

// Replaces the array form for the whole program, so requests made inside libraries that use it
// count too. The atomic is constant-initialised and therefore ready even for arrays made before
// main().
void* operator new[](size_t size) {
    // A successful exchange leaves `largest` as it was, so the loop goes round once more. The
    // exchange then fails, loads the new maximum into `largest` and ends the loop. A larger value
    // stored by another thread ends it in the same way.
    for (size_t largest = g_largestArray; largest < size;)
        g_largestArray.compare_exchange_weak(largest, size);
    // malloc(0) may return null, which would look like a failure, so an empty array asks for one
    // byte.
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}

// Goes through the throwing form, so these requests are recorded as well.
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The memory comes from malloc, so each form of delete[] that can be paired with the two above
// must use free.
void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace murvo::zil {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using Readers = SoundFileTest;

// The first flag would force raw samples and the second would normalise. With both off, a test
// sees the numbers as they are stored in the file.
template <class Reader = WvIn>
Reader open_unscaled(const std::string& path) {
    Reader reader;
    reader.openFile(path, false, false);
    return reader;
}

/// A file with the samples 1 to 4, as its bytes.
std::string small_file(int format) {
    write_sound("small", {{1, 2, 3, 4}, 1, 44100, format});
    return test::read_file("small");
}

// Uses the toolkit's own header writer, which makes a file with one matrix. The samples follow in
// the byte order of the machine.
std::string small_mat_file() {
    const double samples[] = {1, 2, 3, 4};
    return make_header(describe_file("m", 1, FileType::WVOUT_MAT, Zil::MY_FLOAT64), 4)
        .append(reinterpret_cast<const char*>(samples), sizeof samples);
}

// The length stays the same unless the patch runs past the end. Then the string grows: four bytes
// put at the last byte add three. Patches that contain a zero byte need the `s` suffix, as a plain
// literal would end there.
std::string patched(std::string bytes, size_t at, const std::string& patch) {
    return bytes.replace(at, patch.size(), patch);
}

/// Where the samples of a file that the readers take begin.
uint64_t data_start(const std::string& bytes) {
    std::istringstream file(bytes);
    return read_sound_header(file, "f").dataStart;
}

/// A WAV, SND and AIFF file of 16-bit samples, as their bytes, with a name for each.
std::vector<std::pair<std::string, std::string>> each_type(const Sound& sound) {
    std::vector<std::pair<std::string, std::string>> files;
    for (auto [type, name] :
         {std::pair{SF_FORMAT_WAV, "WAV"}, {SF_FORMAT_AU, "SND"}, {SF_FORMAT_AIFF, "AIFF"}}) {
        write_sound("full", {sound.samples, sound.channels, sound.rate, type | SF_FORMAT_PCM_16});
        files.emplace_back(name, test::read_file("full"));
    }
    return files;
}

/// The bytes of a file of one of `each_type`, with a header that announces `frames` of `frameBytes`.
std::string announcing(std::string bytes, uint32_t frames, uint32_t frameBytes) {
    // Only the announced length changes, not the data. A WAV file has the size in bytes just
    // before its samples, and an SND file has it at byte 8. An AIFF file counts frames, 10 bytes
    // into COMM after the name, the chunk size and the channel count.
    if (bytes.starts_with("RIFF")) {
        store_bytes(&bytes[data_start(bytes) - 4], frames * frameBytes, std::endian::little);
    } else if (bytes.starts_with(".snd")) {
        store_bytes(&bytes[8], frames * frameBytes, std::endian::big);
    } else {
        store_bytes(&bytes[bytes.find("COMM") + 10], frames, std::endian::big);
    }
    return bytes;
}

// A rate of 1 gives one stored frame per tick, whatever sample rate the header declares.
Signal play_bytes(const std::string& bytes) {
    test::write_file("f", bytes);
    WvIn reader = open_unscaled("f");
    reader.setRate(1);
    return take(reader, reader.getSize());
}

TEST_F(Readers, ReadWhatLibsndfileWrites) {
    // The values fit in 8 bits and include both extremes, so each encoding can hold them exactly.
    // The frames are (0, -128), (127, 5) and (-1, 64).
    const Sound stereo{{0, -128, 127, 5, -1, 64}, 2, 32000};
    for (int type : {SF_FORMAT_WAV, SF_FORMAT_AU, SF_FORMAT_AIFF}) {
        // 8-bit samples are unsigned in WAV files and signed in the other two types.
        const int bytes = type == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
        for (int encoding : std::array<int, 5>{bytes, SF_FORMAT_PCM_16, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT,
                                               SF_FORMAT_DOUBLE}) {
            SCOPED_TRACE(testing::Message() << std::hex << (type | encoding));
            write_sound("f", {stereo.samples, 2, 32000, type | encoding});
            WvIn reader = open_unscaled("f");
            EXPECT_EQ(reader.getFileRate(), 32000);
            // Opening sets the rate to file rate over engine rate, so that the sound keeps its
            // pitch. It is set to 1 below to read frame by frame.
            EXPECT_EQ(reader.getRate(), 32000 / 44100.0);
            ASSERT_EQ(reader.getChannels(), 2u);
            reader.setRate(1);
            Signal frames(6);
            reader.tickFrame(frames.data(), 3);
            EXPECT_EQ(frames, stereo.samples);
            // The mean of the channels of the last frame, (-1 + 64) / 2.
            EXPECT_EQ(reader.lastOut(), 31.5);
            EXPECT_TRUE(reader.isFinished());
        }
    }
}

TEST_F(Readers, ReadLibsndfilesMatrixInEitherByteOrder) {
    for (int order : {SF_ENDIAN_LITTLE, SF_ENDIAN_BIG}) {
        for (int encoding : {SF_FORMAT_PCM_16, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT, SF_FORMAT_DOUBLE}) {
            // It stores the rate in a matrix of its own before the samples, and only one is allowed.
            std::string bytes = small_file(SF_FORMAT_MAT5 | encoding | order);
            // A matrix has 48 bytes before its name: its own tag (8), the array flags (16), the
            // dimensions (16) and the tag of the name (8). The first matrix starts at 128, after
            // the file header.
            const size_t second = bytes.find("wavedata") - 48;
            bytes.erase(128, second - 128);
            // It also overstates the size of the second.
            const size_t lowByte = order == SF_ENDIAN_LITTLE ? 132 : 135;
            // The size counts what follows the 8-byte tag at 128, hence the 136. It fits in the
            // low byte, since so few samples leave less than 256 bytes there.
            bytes[lowByte] = static_cast<char>(bytes.size() - 136);
            EXPECT_THAT(play_bytes(bytes), ElementsAre(1, 2, 3, 4)) << std::hex << (encoding | order);
        }
    }
}

TEST_F(Readers, SkipWhatTheyDoNotNeed) {
    // The edits go from back to front, so that each offset still counts in the untouched header.
    // The format chunk grows from 16 to 18 bytes (octal 22) to take in the "xx". Both LIST chunks
    // have an odd size and so a padding byte, which the size leaves out.
    std::string wav = small_file(SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    wav.insert(36,
               "xx"
               "LIST\3\0\0\0abc\0"s)
        .replace(16, 1, "\22")
        .insert(12, "LIST\1\0\0\0a\0"s);
    const std::string aiff = small_file(SF_FORMAT_AIFF | SF_FORMAT_PCM_16).insert(12, "NAME\0\0\0\1a\0"s);
    // A size of all ones is how an SND file says that its length is unknown, so the samples run to
    // the end of the file.
    const std::string stream = patched(small_file(SF_FORMAT_AU | SF_FORMAT_PCM_16), 8, "\xff\xff\xff\xff");
    for (const std::string& bytes : {wav, aiff, stream})
        EXPECT_THAT(play_bytes(bytes), ElementsAre(1, 2, 3, 4));
}

TEST_F(Readers, PlayAnythingElseAsRawSamples) {
    // 129 bytes are 64 big-endian 16-bit samples and one byte left over, which is dropped.
    test::write_file("f", "\1\2\xff\xfe"s + std::string(125, '\0'));
    WvIn reader = open_unscaled("f");
    EXPECT_EQ(reader.getSize(), 64u);
    // Raw files play at half speed here, so the second value lies midway: (258 - 2) / 2 = 128.
    EXPECT_THAT(take(reader, 3), ElementsAre(258, 128, -2));

    test::write_file("f", "RIFF");
    // Asked for as raw, the same bytes are samples and not the start of a WAV file, and four of
    // them are enough.
    reader.openFile("f", true, false);
    EXPECT_EQ(reader.tick(), 'R' * 256 + 'I');
}

TEST_F(Readers, SayWhyTheyRefuseAFileAndKeepTheOldData) {
    // The patches below change one header field at a time. In the WAV file, for instance, byte 40
    // is the size of the data and byte 22 the channel count. The size given to JUNK is -8 as a
    // signed number, so a skip counted in 32 bits would lead back to the same chunk for ever.
    const std::string wav = small_file(SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string snd = small_file(SF_FORMAT_AU | SF_FORMAT_PCM_16);
    const std::string aiff = small_file(SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    const std::string mat = small_mat_file();
    const std::pair<std::string, const char*> cases[] = {
        {"short", "Error reading file (f)."},
        {std::string(127, 'x'), "Error reading file (f)."},
        {small_file(SF_FORMAT_WAV | SF_FORMAT_PCM_24),
         "24 bits per sample with data format 1 are not supported (f)."},
        {small_file(SF_FORMAT_WAV | SF_FORMAT_ULAW), "f contains an unsupported data format type (7)."},
        {patched(wav, 40, "\0"s), "File (f) data size is zero!"},
        {patched(wav, 22, "\0"s), "Error reading WAV file (f)."},
        {patched(wav, 12, "JUNK\xf8\xff\xff\xff"), "Error reading WAV file (f)."},
        {small_file(SF_FORMAT_AU | SF_FORMAT_ULAW), "data format in file f is not supported."},
        {patched(snd, 23, "\0"s), "Error reading SND file (f)."},
        {small_file(SF_FORMAT_AIFF | SF_FORMAT_PCM_24), "24 bits per sample in file f are not supported."},
        {small_file(SF_FORMAT_AIFF | SF_FORMAT_PCM_32 | SF_ENDIAN_LITTLE),
         "32 bits per sample in file f are not supported."},
        {patched(aiff, 21, "\0"s), "Error reading AIFF file (f)."},
        {patched(mat, 1, "\0"s), "f appears to be a Version 4 MAT-file, which is not currently supported."},
        {patched(mat, 128, "\17"),
         "The file does not contain a single Matlab array (or matrix) data element."},
        {patched(mat, 176, "\2"), "The MAT-file array data format (2) is not supported."},
        {patched(mat, 160, "\4"),
         "Transpose the MAT-file array so that audio channels fill matrix rows (not columns)."},
        {patched(mat, 167, "\x7f"), "Error reading MAT-file (f)."},
    };
    write_sound("good", {{7, 8, 9}});
    WvIn reader = open_unscaled("good");
    for (const auto& [bytes, message] : cases) {
        reader.reset();
        EXPECT_THAT(take(reader, 2), ElementsAre(7, 8));
        test::write_file("f", bytes);
        EXPECT_THROW(reader.openFile("f"), ZilError) << message;
        EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvIn): "s + message));
        EXPECT_EQ(reader.getPath(), "f");
        // The frame after 8 is 9, but a failed open stops playback and the last output is held.
        // The reset at the top of the loop shows that the old frames are still there.
        EXPECT_EQ(reader.tick(), 8);
    }
}

TEST_F(Readers, AFileWhoseDataIsCutShortFailsWhereItsFramesAreRead) {
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto& [type, full] : each_type({{1, 2, 3, 4, 5, 6, 7, 8}, 2})) {
        const uint64_t start = data_start(full);
        // Four frames of two 16-bit samples are 16 bytes, and nothing follows them, so cutting the
        // end removes samples and nothing else.
        ASSERT_EQ(full.size(), start + 16) << type;
        cases.emplace_back(type + " cut inside a sample", full.substr(0, full.size() - 1));
        cases.emplace_back(type + " cut between the channels of a frame", full.substr(0, full.size() - 2));
        cases.emplace_back(type + " without its data", full.substr(0, start));
        // Byte 4 is the high byte of the offset at which an SND file says its samples begin.
        if (type == "SND") cases.emplace_back("SND with its data past the end", patched(full, 4, "\x7f"));
    }
    write_sound("good", {{7, 8, 9}});
    WvIn reader = open_unscaled("good");
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        reader.reset();
        take(reader, 2);
        test::write_file("f", bytes);
        // EXPECT_THROW would check the class of the exception but not its type code.
        try {
            reader.openFile("f");
            ADD_FAILURE() << "opened";
        } catch (const ZilError& error) {
            EXPECT_EQ(error.getType(), ZilError::FILE_FAULT);
        }
        EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvIn): Error reading file data."));
        EXPECT_EQ(reader.getPath(), "f");
        EXPECT_EQ(reader.tick(), 8);
        reader.reset();
        EXPECT_THAT(take(reader, 3), ElementsAre(7, 8, 9));
    }
}

TEST_F(Readers, AChunkedFileWhoseDataIsCutShortPlaysTheChunksThatItHolds) {
    // Each frame holds its index. A chunk is read with the frame that follows it, so a chunk fails too when
    // only that frame is missing.
    Signal ramp(3000);
    std::iota(ramp.begin(), ramp.end(), 0);
    // Bytes held, then frames played, with chunks of 1024. 2049 frames complete two chunks and the
    // frame after them. 2048 and a half lack frame 2048, so the second chunk fails. 1024 lack
    // frame 1024, so even the first one does.
    const std::pair<size_t, size_t> cases[] = {{2 * 2049, 2048}, {2 * 2048 + 1, 1024}, {2 * 1024, 0}, {0, 0}};
    for (const auto& [type, full] : each_type({ramp})) {
        const uint64_t start = data_start(full);
        // One frame more than is held whole makes the reader choose chunks, though the file has
        // 3000 frames at most.
        const std::string header = announcing(full, FileFrames::kMostFramesHeldWhole + 1, 2);
        for (const auto& [held, plays] : cases) {
            SCOPED_TRACE(testing::Message() << type << " holding " << held << " bytes of data");
            test::write_file("f", header.substr(0, start + held));
            WvIn reader;
            if (plays == 0) {
                // The first chunk is read while opening, so its failure is a failed open. A later
                // one shows up during playback.
                EXPECT_THROW(reader.openFile("f", false, false), ZilError);
            } else {
                ASSERT_NO_THROW(reader.openFile("f", false, false));
                reader.setRate(1);
                Signal expected(ramp.begin(), ramp.begin() + plays);
                // Silence follows the last chunk that could be read.
                expected.resize(plays + 100);
                EXPECT_EQ(take(reader, plays + 100), expected);
                EXPECT_TRUE(reader.isFinished());
            }
            // One message in either case, although the reader is ticked on for 100 frames after
            // the failure.
            EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvIn): Error reading file data."));
        }
    }
}

TEST_F(Readers, AHeaderMakesNoBufferLargerThanTheFileCanFill) {
    const auto [wav, snd, aiff] = [] {
        std::array<std::string, 3> files;
        for (size_t i = 0;
             const int type : {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_AU | SF_FORMAT_DOUBLE,
                               SF_FORMAT_AIFF | SF_FORMAT_PCM_16}) {
            write_sound("small", {{1, 2, 3, 4}, 1, 44100, type});
            files[i++] = test::read_file("small");
        }
        return files;
    }();
    // Buffers for what these headers announce would take 4.3 GB, 4.3 GB, 655 GB and 134 MB.
    const std::string cases[] = {
        patched(patched(wav, 22, "\xff\xff"), data_start(wav) - 4, "\xf8\xff\xff\xff"),
        patched(patched(snd, 20, "\0\1\x86\xa0"s), 8, "\xff\xff\xff\xf0"),
        patched(aiff, 20, "\xff\xff\0\x4c\x4b\x3f"s),
        patched(aiff, 20, "\xff\xff\xff\xff\xff\xff"),
    };
    for (const std::string& bytes : cases) {
        test::write_file("f", bytes);
        // Set back after the file is written, so that only what the reader asks for is counted.
        g_largestArray = 0;
        EXPECT_THROW(WvIn("f"), ZilError);
        EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvIn): Error reading file data."));
        // The file stream's own buffer, of 8 KB, is the largest array that opening a small file needs.
        EXPECT_LT(g_largestArray, size_t{64} << 10) << bytes.size() << " bytes";
    }
}

TEST_F(Readers, NoHeaderPlacesTheFramesThatItFindsOutsideTheFile) {
    for (const std::string& good :
         {small_file(SF_FORMAT_WAV | SF_FORMAT_PCM_16), small_file(SF_FORMAT_AU | SF_FORMAT_DOUBLE),
          small_file(SF_FORMAT_AIFF | SF_FORMAT_FLOAT), small_mat_file()}) {
        // At each position the file is cut off, then has one byte set to 0, 1 or 128, then four
        // bytes set to 255, which covers sizes, counts and signs without naming the fields.
        for (size_t at = 0; at < good.size(); ++at) {
            for (const std::string& bytes :
                 {good.substr(0, at), patched(good, at, "\0"s), patched(good, at, "\1"),
                  patched(good, at, "\x80"), patched(good, at, "\xff\xff\xff\xff")}) {
                std::istringstream file(bytes);
                try {
                    const SoundHeader header = read_sound_header(file, "f");
                    // Data that starts past the end leaves no room. The plain subtraction is
                    // unsigned and would wrap to a huge number.
                    const double room = header.dataStart < bytes.size() ? bytes.size() - header.dataStart : 0;
                    EXPECT_LE(header.framesPresent, header.frames);
                    // Computed as double because the product of two hostile integers could
                    // overflow and seem to fit.
                    EXPECT_LE(double(header.framesPresent) * header.layout.frameBytes(), room);
                } catch (const SoundFileError&) {
                }
            }
        }
    }
}

TEST_F(Readers, PlayAtAnyRateAndHoldTheLastFrame) {
    write_sound("f", {{10, 20, 40}});
    WvIn reader = open_unscaled("f");
    const auto play_at = [&](double rate, size_t count) {
        reader.reset();
        reader.setRate(rate);
        return take(reader, count);
    };
    // Interpolation gives 15 and 30 between the frames. Past the end the last output repeats.
    EXPECT_THAT(play_at(0.5, 8), ElementsAre(10, 15, 20, 30, 40, 40, 40, 40));
    // A negative rate set at the beginning starts from the end of the file.
    EXPECT_THAT(play_at(-1, 4), ElementsAre(40, 20, 10, 10));
    // The first step leaves the file at once, so 10 is held and 40 is never reached.
    EXPECT_THAT(play_at(kInfinity, 2), ElementsAre(10, 10));
    for (double rate : {-4.0, -1e-300, -kInfinity, kNaN}) EXPECT_THAT(play_at(rate, 2), ElementsAre(0, 0));

    // Takes nothing, but puts the reader back at the start with a rate of 0.5.
    play_at(0.5, 0);
    reader.setInterpolate(false);
    reader.normalize(2);
    // Stops at the beginning instead of going to -5, so the next call arrives at frame 1.
    // Normalised to 2, the frames are 0.5, 1 and 2. Without interpolation, positions 1 and 1.5
    // both give frame 1, and position 2 gives the last.
    reader.addTime(-5);
    reader.addTime(1);
    EXPECT_THAT(take(reader, 3), ElementsAre(1, 1, 2));
    reader.addTime(1);
    EXPECT_TRUE(reader.isFinished());

    // Rewinds first, so that it is closeFile() that makes the reader finished.
    reader.reset();
    reader.closeFile();
    EXPECT_TRUE(reader.isFinished());
    EXPECT_EQ(reader.getPath(), "");
}

TEST_F(Readers, FindABuiltInTableAnywhereInThePath) {
    for (auto [path, frames, rate] : {std::tuple{"special:sinewave", 1024u, 0.5},
                                      {"special:aah", 92u, 0.5},
                                      {"waves/special:mand12.raw", 1024u, 0.5},
                                      {"special:mandpluk", 4450u, 0.5},
                                      {"special:glot_ahh", 992u, 1.0}}) {
        WvIn reader(path);
        EXPECT_EQ(reader.getSize(), frames) << path;
        EXPECT_EQ(reader.getRate(), rate) << path;
        // At a rate of 0.5 it takes two ticks per frame to pass through the whole table.
        EXPECT_NEAR(peak(take(reader, 2 * frames)), 1, 1e-12) << path;
    }
    // A quarter of 1024 frames is frame 256, which half speed reaches at the 513th tick: the top
    // of the sine.
    EXPECT_EQ(take(open_unscaled("special:sinewave"), 513).back(), 32767);

    EXPECT_THROW(WvIn("special:ahh"), ZilError);
    EXPECT_THROW(WvIn("special:aah", false, true, false), ZilError);
    EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvIn): Error reading file (special:ahh).",
                                           "[murvo](via WvIn): Could not open or find file (special:aah)."));
}

TEST_F(Readers, ALoopedSineHasItsFrequencyAndPhase) {
    // -30 Hz runs backwards, and 100000 Hz passes through the table more than twice per tick, so
    // the position must wrap by whole lengths in both directions.
    for (double hz : {440.0, -30.0, 100000.0}) {
        WaveLoop sine = WaveLoop::sine(hz);
        sine.addPhase(-0.25);
        EXPECT_EQ(sine.getPhase(), 0.75);
        sine.addPhaseOffset(3);
        // The offsets add up to half a cycle. With the phase of 0.75 that makes 1.25, the same as
        // a quarter, which turns the sine into a cosine.
        sine.addPhaseOffset(-2.5);
        for (int i = 0; i < 3000; ++i) ASSERT_NEAR(sine.tick(), std::cos(kTwoPi * hz * i / 44100), 1e-5) << i;
    }
}

TEST_F(Readers, ALoopLeadsBackToItsFirstFrameAndOutlivesAFailedOpen) {
    write_sound("f", {{10, 20}});
    WaveLoop loop = open_unscaled<WaveLoop>("f");
    loop.setRate(0.5);
    EXPECT_THROW(loop.openFile("missing"), ZilError);
    // After 20 the loop interpolates towards the first frame, which gives the second 15. Unlike a
    // WvIn, it goes on playing after the failed open.
    EXPECT_THAT(take(loop, 6), ElementsAre(10, 15, 20, 15, 10, 15));
}

/// A raw file just too long to be held whole: 0 but for its first frame, those around 1024 and its last.
constexpr size_t kLongFrames = FileFrames::kMostFramesHeldWhole + 1;
void write_long_file() {
    std::ofstream file("long", std::ios::binary);
    for (auto [frame, value] :
         {std::pair<size_t, char>{0, 2}, {1023, 10}, {1024, 20}, {kLongFrames - 1, 8}}) {
        // Raw samples are big-endian, so the odd byte is the low one and the value is the sample
        // itself. Seeking past the end fills the gap with zeros, and the last write fixes the
        // length of the file.
        file.seekp(2 * frame + 1).put(value);
    }
}

TEST_F(Readers, ALongFileIsPlayedInChunksAtItsOwnLevel) {
    write_long_file();
    WaveLoop loop = open_unscaled<WaveLoop>("long");
    loop.addTime(1023);
    // The 15 lies between the last frame of one chunk and the first of the next. The fourth value
    // is halfway from 20 to the 0 at frame 1025.
    EXPECT_THAT(take(loop, 4), ElementsAre(10, 15, 20, 10));
    // Four ticks at 0.5 have led to 1025, so this goes to -1, which wraps to the last frame. The 5
    // is halfway from 8 back to the 2 at frame 0.
    loop.addTime(-1026);
    EXPECT_THAT(take(loop, 4), ElementsAre(8, 5, 2, 1));

    WvIn reader("long");
    reader.setRate(-1);
    // Normalising by the peak would need the whole file, so a long one is divided by the 16-bit
    // full scale instead.
    EXPECT_EQ(reader.tick(), 8 / 32768.0);
    // The tick before left the reader one frame below the last, so this lands on 1024 and the next
    // tick on 1023, going back over a chunk boundary.
    reader.addTime(1026.0 - kLongFrames);
    EXPECT_THAT(take(reader, 2), ElementsAre(20 / 32768.0, 10 / 32768.0));

    // A short file opened by the same reader must be free of the chunks and the scaling of the
    // long one.
    write_sound("f", {{7}});
    reader.openFile("f", false, false);
    EXPECT_EQ(reader.tick(), 7);
}

TEST_F(Readers, ALongFileThatVanishesIsReportedOnce) {
    write_long_file();
    WaveLoop loop("long");
    std::filesystem::resize_file("long", 0);
    // Leaves the chunk that was read on opening, so that the next tick has to go to the emptied
    // file.
    loop.addTime(100000);
    // 5000 ticks at 0.5 cover 2500 frames and so several chunks, yet one message is printed and
    // the output is silence.
    EXPECT_EQ(peak(take(loop, 5000)), 0);
    EXPECT_THAT(drain(output), ElementsAre("[murvo](via WvIn): Error reading file data."));
}

}  // namespace
}  // namespace murvo::zil
