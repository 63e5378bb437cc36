/*
 * Settles how an output file is laid out and builds its header for a given number of frames.
 * `describe_file` may override the sample format asked for, where the file type dictates one.
 * `make_header` caps the count to what 32-bit size fields can express and passes it to the builder
 * for the type, which chains calls on `HeaderBytes`. The length of a header does not depend on the
 * frame count, so one made for 0 frames can be overwritten in place by one with the final count.
 */
#include "toolkit/files/header_writer.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/numeric.h"

namespace murvo::zil {

namespace {

/// More than any of the headers takes.
constexpr uint32_t kHeaderRoom = 256;

class HeaderBytes {
public:
    explicit HeaderBytes(std::endian order) : order_(order) {}

    /// Fills up with zeros to `width`.
    HeaderBytes& text(std::string_view text, size_t width = 0) {
        // The maximum keeps the padding at 0 when the text is longer than `width`, where the
        // difference would wrap; such text is kept whole.
        bytes_.append(text).append(std::max(width, text.size()) - text.size(), '\0');
        return *this;
    }
    HeaderBytes& u16(uint16_t value) { return number(value); }
    HeaderBytes& u32(uint32_t value) { return number(value); }
    // Moves the bytes out, so it has to be the last call of a chain.
    std::string done() { return std::move(bytes_); }

private:
    template <class Number>
    HeaderBytes& number(Number value) {
        char bytes[sizeof value];
        store_bytes(bytes, value, order_);
        // The size is given explicitly because a number may contain zero bytes, which would end a
        // plain string.
        return text({bytes, sizeof bytes});
    }

    std::endian order_;
    std::string bytes_;
};

std::string wav_header(const FileDescription& file, uint32_t dataBytes) {
    const SampleLayout& layout = file.layout;
    HeaderBytes out(layout.order);
    // After the size field come 4 bytes of `WAVE`, 24 of the format chunk and 8 of the data tag,
    // which make 36.
    out.text("RIFF").u32(36 + dataBytes).text("WAVE");
    out.text("fmt ").u32(16).u16(layout.isFloat() ? 3 : 1).u16(layout.channels).u32(file.rate);
    out.u32(layout.frameBytes() * file.rate).u16(layout.frameBytes()).u16(8 * layout.sampleBytes());
    return out.text("data").u32(dataBytes).done();
}

std::string snd_header(const FileDescription& file, uint32_t dataBytes) {
    // The format must be listed in `kSndEncodings`, as the entry found is used directly.
    const uint32_t encoding = std::ranges::find(kSndEncodings, file.layout.format, &FormatCode::format)->code;
    HeaderBytes out(file.layout.order);
    // The data starts at 40: six 4-byte fields and 16 bytes of text.
    out.text(".snd").u32(40).u32(dataBytes).u32(encoding).u32(file.rate).u32(file.layout.channels);
    return out.text("Created by ZIL", 16).done();
}

/// Floating-point samples need the AIFF-C variant, whose COMM chunk also names the encoding.
std::string aiff_header(const FileDescription& file, uint32_t frames, uint32_t dataBytes) {
    const SampleLayout& layout = file.layout;
    const uint32_t commBytes = layout.isFloat() ? 24 : 18;
    HeaderBytes out(layout.order);
    // The 28 bytes are the form type (4), the COMM tag (8), and the SSND tag with its two fields
    // (16).
    out.text("FORM").u32(28 + commBytes + dataBytes).text(layout.isFloat() ? "AIFC" : "AIFF");
    out.text("COMM").u32(commBytes).u16(layout.channels).u32(frames).u16(8 * layout.sampleBytes());
    // The rate is an 80-bit float, whose mantissa keeps its leading 1.
    const int exponent = std::bit_width(file.rate >> 1);
    // For 44100 the exponent is 15, which stores 16398 and the mantissa 0xAC440000; `aiff_rate`
    // undoes this.
    out.u16(16383 + exponent).u32(file.rate << (31 - exponent)).u32(0);
    // The type and two zeros, for an empty name, are the 6 bytes by which this COMM chunk is
    // longer.
    if (layout.isFloat()) out.text(layout.format == Zil::MY_FLOAT32 ? "fl32" : "fl64", 6);
    return out.text("SSND").u32(8 + dataBytes).u32(0).u32(0).done();
}

/// One matrix of doubles, with a row for each channel and a column for each frame.
std::string mat_header(const FileDescription& file, uint32_t frames, uint32_t dataBytes) {
    enum : uint32_t { kInt8 = 1, kInt32 = 5, kUint32 = 6, kDouble = 9, kMatrix = 14, kDoubleClass = 6 };
    const std::string& name = file.arrayName;
    const bool packedName = name.size() <= 4;
    const uint32_t nameBytes = packedName ? 0 : (name.size() + 7) / 8 * 8;

    HeaderBytes out(file.layout.order);
    // 121 + 3 + 2 + 2 bytes make the 128 after which the matrix begins.
    out.text("MATLAB 5.0 MAT-file, recorded by Murvo", 121).text("   ").u16(0x0100).u16('M' << 8 | 'I');
    // The 48 bytes are the flags (16), the dimensions (16), the tag of the name (8) and the tag of
    // the data (8).
    out.u32(kMatrix).u32(48 + nameBytes + dataBytes);
    out.u32(kUint32).u32(8).u32(kDoubleClass).u32(0);
    // MATLAB stores a matrix column by column, so with channels as rows the interleaved frames are
    // already in order.
    out.u32(kInt32).u32(8).u32(file.layout.channels).u32(frames);
    if (packedName) {
        // The length shares a word with the type: "abc" gives 3 << 16 | 1, then its letters and
        // one zero.
        out.u32(name.size() << 16 | kInt8).text(name, 4);
    } else {
        out.u32(kInt8).u32(name.size()).text(name, nameBytes);
    }
    return out.u32(kDouble).u32(dataBytes).done();
}

}  // namespace

FileDescription describe_file(const std::string& name, uint32_t channels, FileType type,
                              Zil::SampleFormat format) {
    FileDescription file{type, {format, std::endian::big, channels}, saturate<uint32_t>(Zil::srate), {}};
    // No header will tell the encoding, so it has to be the 16-bit big-endian one that
    // `read_sound_header` assumes.
    if (type == FileType::WVOUT_RAW) {
        file.layout.format = Zil::ZIL_SINT16;
    } else if (type == FileType::WVOUT_WAV) {
        file.layout.order = std::endian::little;
        file.layout.unsignedBytes = true;
    } else if (type == FileType::WVOUT_MAT) {
        file.layout.format = Zil::MY_FLOAT64;
        // Either order will do, since the mark in the header tells which it is.
        file.layout.order = std::endian::native;
        const size_t stem = name.size() - (name.find(".mat") != name.npos ? 4 : 0);
        file.arrayName = name.substr(0, std::min<size_t>(stem, 31));
    }
    return file;
}

uint64_t countable_frames(const FileDescription& file) {
    if (file.type == FileType::WVOUT_RAW) return UINT64_MAX;
    // Leaving room for the header keeps sums such as `36 + dataBytes` from wrapping. For 16-bit
    // stereo the limit is 1073741759 frames.
    return (UINT32_MAX - kHeaderRoom) / file.layout.frameBytes();
}

std::string make_header(const FileDescription& file, uint64_t frames) {
    const uint64_t counted = std::min(frames, countable_frames(file));
    // For a raw file this may be cut to 32 bits, but no header is made from it.
    const uint32_t dataBytes = counted * file.layout.frameBytes();
    switch (file.type) {
    case FileType::WVOUT_RAW: break;
    case FileType::WVOUT_WAV: return wav_header(file, dataBytes);
    // Past the limit, SND can say that its size is unknown; WAV, AIFF and MAT announce the capped
    // count.
    case FileType::WVOUT_SND: return snd_header(file, counted == frames ? dataBytes : kSndUnknownSize);
    case FileType::WVOUT_AIF: return aiff_header(file, counted, dataBytes);
    case FileType::WVOUT_MAT: return mat_header(file, counted, dataBytes);
    }
    return {};
}

}  // namespace murvo::zil
