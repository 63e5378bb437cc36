/*
 * Recognises a sound file by its marks and turns its header into a checked `SoundHeader`. `read`
 * measures the file, lets the reader for the format fill in `header_`, then applies the checks
 * that all formats share. The WAV, SND, AIFF and MAT readers first call `begin`, which sets the
 * byte order that `number` decodes with. Every fetch goes through `text`, which throws when a
 * field runs off the end of the file. The sample format and channel count must be in `header_`
 * before `framesIn` can turn bytes into frames.
 */
#include "toolkit/files/header_reader.h"

#include <algorithm>
#include <istream>
#include <optional>
#include <span>

#include "base/byte_order.h"
#include "base/util_string.h"

namespace murvo::zil {

namespace {

constexpr double kRawRate = 22050;
constexpr double kMatRate = 44100;

constexpr FormatCode kIntegerBits[] = {{8, Zil::ZIL_SINT8}, {16, Zil::ZIL_SINT16}, {32, Zil::ZIL_SINT32}};
constexpr FormatCode kFloatBits[] = {{32, Zil::MY_FLOAT32}, {64, Zil::MY_FLOAT64}};
constexpr FormatCode kMatTypes[] = {
    {1, Zil::ZIL_SINT8},  {3, Zil::ZIL_SINT16}, {5, Zil::ZIL_SINT32},
    {7, Zil::MY_FLOAT32}, {9, Zil::MY_FLOAT64},
};

std::optional<Zil::SampleFormat> find_format(std::span<const FormatCode> codes, uint32_t code) {
    for (const FormatCode& entry : codes) {
        if (entry.code == code) return entry.format;
    }
    return std::nullopt;
}

/// The 80-bit rate of an AIFF file, rounded to whole frames per second.
uint32_t aiff_rate(uint8_t exponentLowByte, uint32_t mantissaTop) {
    // At 30 the mantissa word is the rate itself. Anything higher gives 0, which keeps the shift
    // below within 0 to 29.
    if (exponentLowByte >= 30) return exponentLowByte == 30 ? mantissaTop : 0;
    // Keeps one bit below the binary point for rounding. 44100 is stored as exponent byte 14 and
    // mantissa 0xAC440000; shifted by 15 that is 88200, whose half is 44100 with nothing to round.
    const uint32_t doubled = mantissaTop >> (29 - exponentLowByte);
    return (doubled >> 1) + (doubled & 1);
}

class HeaderReader {
public:
    // Holds a pointer into `name`, so the string must outlive the reader.
    HeaderReader(std::istream& file, const std::string& name) : file_(file), name_(name.c_str()) {}

    SoundHeader read(bool raw) {
        // `tellg` gives -1 when the seek failed, which has to be caught before the length becomes
        // unsigned.
        const std::streamoff length = file_.seekg(0, std::ios::end).tellg();
        if (length < 0 && raw) throw SoundFileError(format("Could not stat RAW file (%s).", name_));
        if (length < 0) damaged();
        length_ = length;

        raw ? readRaw() : readByContent();

        // AIFF takes its frame count from a field, so a channel count of 0 can get this far.
        // Testing it first reports a damaged file rather than an empty one.
        if (header_.layout.channels == 0) damaged();
        if (header_.frames == 0) throw SoundFileError(format("File (%s) data size is zero!", name_));
        // A header that announces more than the file holds is still whole: reading the frames will fail.
        header_.framesPresent = std::min(header_.frames, framesIn(bytesFrom(header_.dataStart)));
        return header_;
    }

private:
    void readByContent() {
        const std::string id = text(0, 4), form = text(8, 4);
        if (id == "RIFF" && form == "WAVE") return readWav();
        if (id == ".snd") return readSnd();
        if (id == "FORM" && (form == "AIFF" || form == "AIFC")) return readAiff(form == "AIFC");
        // The mark is the 16-bit number 'M' << 8 | 'I', so the order in which its letters appear
        // gives the byte order of the whole file.
        const std::string mark = text(126, 2);
        if (mark == "IM" || mark == "MI")
            return readMat(mark == "IM" ? std::endian::little : std::endian::big);
        readRaw();
    }

    void readRaw() {
        // The layout keeps its defaults and the data starts at byte 0, so the whole file counts as
        // samples: 1001 bytes make 500 frames.
        header_.frames = framesIn(length_);
        header_.rate = kRawRate;
    }

    void readWav() {
        begin("WAV file", std::endian::little);
        const Chunk fmt = findChunk("fmt ", kFirstChunk);
        // The last field read from this chunk is the two bytes at offset 14.
        if (fmt.size < 16) damaged();
        const unsigned tag = number<uint16_t>(fmt.start);
        if (tag != 1 && tag != 3) {
            throw SoundFileError(format("%s contains an unsupported data format type (%u).", name_, tag));
        }
        const unsigned bits = number<uint16_t>(fmt.start + 14);
        // Tag 1 is integer PCM and 3 is floating point, so 32 bits mean `ZIL_SINT32` with the one
        // and `MY_FLOAT32` with the other.
        const auto found = tag == 1 ? find_format(kIntegerBits, bits) : find_format(kFloatBits, bits);
        if (!found) {
            throw SoundFileError(
                format("%u bits per sample with data format %u are not supported (%s).", bits, tag, name_));
        }
        header_.layout.format = *found;
        // `FileFrames::sample` heeds this for 8-bit data alone, so it can be set whatever the
        // format.
        header_.layout.unsignedBytes = true;
        header_.layout.channels = number<uint16_t>(fmt.start + 2);
        header_.rate = number<uint32_t>(fmt.start + 4);

        const Chunk data = findChunk("data", fmt.end());
        header_.dataStart = data.start;
        // Needs the layout set above. In 16-bit stereo, 4002 bytes make 1000 frames and the last 2
        // bytes are dropped.
        header_.frames = framesIn(data.size);
    }

    void readSnd() {
        begin("SND file", std::endian::big);
        const auto found = find_format(kSndEncodings, number<uint32_t>(12));
        if (!found) throw SoundFileError(format("data format in file %s is not supported.", name_));
        header_.layout.format = *found;
        header_.rate = number<uint32_t>(16);
        header_.layout.channels = number<uint32_t>(20);
        header_.dataStart = number<uint32_t>(4);
        const uint32_t size = number<uint32_t>(8);
        // `make_header` writes `kSndUnknownSize` when the size does not fit its field; the samples
        // then run to the end of the file.
        header_.frames = framesIn(size == kSndUnknownSize ? bytesFrom(header_.dataStart) : size);
    }

    void readAiff(bool compressed) {
        begin("AIFF file", std::endian::big);
        const uint64_t comm = findChunk("COMM", kFirstChunk).start;
        header_.layout.channels = number<uint16_t>(comm);
        header_.frames = number<uint32_t>(comm + 2);
        // The ten bytes of the rate start at offset 8. Byte 9 is the low half of its sign and
        // exponent, and the mantissa follows, of which the top 32 bits are enough for whole rates.
        header_.rate = aiff_rate(number<uint8_t>(comm + 9), number<uint32_t>(comm + 10));

        const unsigned bits = number<uint16_t>(comm + 6);
        const auto found = compressed ? find_format(kFloatBits, bits) : find_format(kIntegerBits, bits);
        const std::string type = compressed ? text(comm + 18, 4) : "";
        // AIFC is accepted for floating point alone, and its type has to agree with the bit count:
        // 64 goes with `fl64` or `FL64`.
        if (!found || (compressed && type != "fl" + itoa(bits) && type != "FL" + itoa(bits))) {
            throw SoundFileError(format("%u bits per sample in file %s are not supported.", bits, name_));
        }
        header_.layout.format = *found;
        // Searched from the first chunk again, so SSND may stand before COMM. Two 32-bit fields
        // precede its samples.
        header_.dataStart = findChunk("SSND", kFirstChunk).start + 8;
    }

    /// A version 5 MAT-file that holds one real matrix, whose rows are the channels.
    void readMat(std::endian order) {
        begin("MAT-file", order);
        if (text(0, 4).find('\0') != std::string::npos) {
            throw SoundFileError(
                format("%s appears to be a Version 4 MAT-file, which is not currently supported.", name_));
        }
        // The text, version and mark fill 128 bytes, and type 14 is a matrix. The fixed offsets
        // below match what `mat_header` writes: rows at 160, columns at 164 and the tag of the
        // name at 168.
        if (number<uint32_t>(128) != 14) {
            throw SoundFileError("The file does not contain a single Matlab array (or matrix) data element.");
        }
        // A short array name is packed into its tag; a longer one follows it, padded to 8 bytes.
        const uint64_t nameBytes = number<uint32_t>(168) == 1 ? number<uint32_t>(172) : 0;
        // A name of 10 characters takes 16 bytes and puts the tag of the real part at 192; a
        // packed one leaves it at 176.
        const uint64_t realPart = 176 + (nameBytes + 7) / 8 * 8;
        const int32_t type = number<int32_t>(realPart);
        const auto found = find_format(kMatTypes, type);
        if (!found)
            throw SoundFileError(format("The MAT-file array data format (%d) is not supported.", type));
        header_.layout.format = *found;
        header_.layout.channels = number<uint32_t>(160);
        header_.frames = number<uint32_t>(164);
        header_.rate = kMatRate;
        // A matrix with at least as many rows as columns is taken to be the wrong way round, so a
        // file needs more frames than channels.
        if (header_.layout.channels >= header_.frames) {
            throw SoundFileError(
                "Transpose the MAT-file array so that audio channels fill matrix rows (not columns).");
        }

        header_.dataStart = realPart + 8;
        if (*found == Zil::MY_FLOAT64) {
            // Doubles need no padding, so they end where the matrix does.
            const uint64_t end = uint64_t{136} + number<uint32_t>(132);
            // Keeps the subtraction below from wrapping. For 100 mono frames with a packed name,
            // the matrix size is 848, so the data ends at 984 and starts at 184.
            if (header_.frames > framesIn(end)) damaged();
            header_.dataStart = end - header_.frames * header_.layout.frameBytes();
        }
    }

    /// The body of a WAV or AIFF chunk.
    struct Chunk {
        uint64_t start, size;
        // An odd body is followed by a pad byte: 7 bytes from offset 20 end at 28.
        uint64_t end() const { return start + size + size % 2; }
    };
    static constexpr uint64_t kFirstChunk = 12;

    Chunk findChunk(std::string_view id, uint64_t at) {
        // Each turn moves on by at least the 8 bytes of a chunk's tag, so the search ends at the
        // chunk or throws at the end of the file.
        for (;;) {
            const bool found = text(at, 4) == id;
            const Chunk chunk{at + 8, number<uint32_t>(at + 4)};
            if (found) return chunk;
            at = chunk.end();
        }
    }

    uint64_t framesIn(uint64_t bytes) const {
        // No channels would make a frame 0 bytes long, and the division would fail.
        if (header_.layout.channels == 0) damaged();
        return bytes / header_.layout.frameBytes();
    }

    /// The bytes from `at` to the end of the file.
    uint64_t bytesFrom(uint64_t at) const { return at < length_ ? length_ - at : 0; }

    void begin(const char* kind, std::endian order) {
        kind_ = kind;
        header_.layout.order = order;
    }

    std::string text(uint64_t at, size_t count) {
        std::string bytes(count, '\0');
        // The length is tested first, so a size or offset taken from a damaged header leads to an
        // exception and not to a read.
        if (at + count > length_ || !file_.seekg(at).read(bytes.data(), count)) damaged();
        return bytes;
    }

    template <class Number>
    Number number(uint64_t at) {
        return load_bytes<Number>(text(at, sizeof(Number)).data(), header_.layout.order);
    }

    [[noreturn]] void damaged() const {
        throw SoundFileError(format("Error reading %s (%s).", kind_, name_));
    }

    std::istream& file_;
    const char* name_;
    // Stands in the message until `begin` names the format.
    const char* kind_ = "file";
    uint64_t length_ = 0;
    SoundHeader header_;
};

}  // namespace

SoundHeader read_sound_header(std::istream& file, const std::string& name, bool raw) {
    return HeaderReader(file, name).read(raw);
}

}  // namespace murvo::zil
