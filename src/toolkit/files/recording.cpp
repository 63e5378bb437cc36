/*
 * Turns blocks of double samples into the bytes of a sound file and keeps the file's header in
 * step with them. The constructor opens the file and writes a header for zero frames, which fixes
 * where the samples start. From then on writeData encodes into block_, appends the bytes and
 * counts whole frames in frames_, and updateHeader rewrites the header in place from that count.
 * The destructor does so a last time before it closes the descriptor. There is no locking here, so
 * calls on one object must not overlap.
 */
#include "toolkit/files/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <tuple>

#include "base/byte_order.h"
#include "base/file_access.h"
#include "base/murvo_errmsg.h"
#include "base/util_string.h"

namespace murvo::zil {

namespace {

struct TypeNames {
    const char* extension;
    const char* file;
    const char* header;
};

// The enumerators start at 1, so WVOUT_WAV, which is 2, picks entry 1. The entries must stay in
// the order of FileType, and the type must be one of its five values, since the index is not
// checked.
const TypeNames& names_of(FileType type) {
    static constexpr TypeNames kNames[] = {
        {".raw", "RAW", "RAW"}, {".wav", "WAV", "WAV"},      {".snd", "SND", "SND"},
        {".aif", "AIF", "AIF"}, {".mat", "MAT", "MAT-file"},
    };
    return kNames[static_cast<size_t>(type) - 1];
}

// NaN needs its own test because std::clamp would hand it through, and converting it to an integer
// is undefined.
double clipped(double sample) {
    return std::isnan(sample) ? 0.0 : std::clamp(sample, -1.0, 1.0);
}

/// Full scale is the type's largest value; halves round away from zero.
template <class Int>
Int quantize(double sample) {
    // For int16_t, 0.5 becomes 16383.5 and then 16384, while -1 becomes -32767.5, which the cast
    // cuts to -32767. The type's lowest value is therefore never produced.
    const double scaled = std::numeric_limits<Int>::max() * clipped(sample);
    return static_cast<Int>(scaled + std::copysign(0.5, scaled));
}

void encode(std::span<const double> samples, const SampleLayout& layout, char* to) {
    const auto store = [&](auto convert) {
        for (double sample : samples) {
            const auto value = convert(sample);
            store_bytes(to, value, layout.order);
            to += sizeof value;
        }
    };
    switch (layout.format) {
    case Zil::ZIL_SINT8:
        if (!layout.unsignedBytes) return store(quantize<int8_t>);
        // -1, 0 and 1 become 1, 128 and 255.
        return store([](double s) { return static_cast<uint8_t>(127 * clipped(s) + 128); });
    case Zil::ZIL_SINT16: return store(quantize<int16_t>);
    case Zil::ZIL_SINT32: return store(quantize<int32_t>);
    case Zil::MY_FLOAT32: return store([](double s) { return static_cast<float>(s); });
    case Zil::MY_FLOAT64: return store([](double s) { return s; });
    }
}

/// Returns how many bytes were taken: all of them, unless there was an error.
size_t append(int file, std::span<const char> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += count;
    }
    return done;
}

}  // namespace

const char* file_extension(FileType type) {
    return names_of(type).extension;
}

Recording::Recording(const std::string& name, uint32_t channels, FileType type, Zil::SampleFormat format)
    : description_(describe_file(name, channels, type, format)),
      block_(kBlockFrames * description_.layout.frameBytes()) {
    const char* extension = file_extension(type);
    create(name.find(extension) != name.npos ? name : name + extension, format);
}

void Recording::create(const std::string& path, Zil::SampleFormat formatAsked) {
    const TypeNames& names = names_of(description_.type);
    const bool mat = description_.type == FileType::WVOUT_MAT;
    const auto report = [&](ZilError::TYPE type, const char* pattern, auto... values) {
        Zil::handleError(kWvOutPrefix + format(pattern, values..., path.c_str()), type);
    };

    file_ = open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (file_ < 0) report(ZilError::FILE_FAULT, "Could not create %s file: %s", names.file);

    if (description_.layout.format != formatAsked) {
        report(ZilError::NOTICE, mat ? "Using 64-bit floating-point data format for file %s"
                                     : "Using 16-bit signed integer data format for file %s.");
    }

    const std::string header = make_header(description_, 0);
    headerBytes_ = append(file_, header);
    // A constructor that throws gets no destructor call, so the descriptor is closed here before
    // the error is raised.
    if (headerBytes_ != header.size()) {
        ::close(file_);
        report(ZilError::FILE_FAULT, "Could not write %s header for file %s", names.header);
    }
    if (mat) {
        print_err("[murvo]:(via ZIL): creating MAT-file (%s) containing MATLAB array: %s\n", path.c_str(),
                  description_.arrayName.c_str());
    }
}

Recording::~Recording() {
    if (!updateHeader()) reportFailure();
    if (::close(file_) != 0 && errno != EINTR) reportFailure();
}

bool Recording::writeData(std::span<const double> samples) {
    const SampleLayout& layout = description_.layout;
    encode(samples, layout, block_.data());
    const size_t wanted = samples.size() * layout.sampleBytes();
    const size_t taken = append(file_, {block_.data(), wanted});
    const uint64_t before = frames_;
    // Only whole frames count: with 4-byte frames, 10 bytes taken add 2 frames, and the 2 bytes
    // left over are cut off below.
    frames_ += taken / layout.frameBytes();

    if (taken < wanted) {
        reportFailure();
        // A torn last frame is cut off. Should even that fail, the header still counts only whole ones.
        std::ignore = ::ftruncate(file_, headerBytes_ + frames_ * layout.frameBytes());
        return false;
    }
    // True only for the block that crosses the limit, so the message comes once.
    if (const uint64_t most = countable_frames(description_); before <= most && frames_ > most) {
        print_err("%sThe file is longer than its header can say; recording goes on.\n", kWvOutPrefix);
    }
    // An update that fails does not stop the recording: the next one may succeed.
    if (frames_ - framesInHeader_ >= kFramesPerHeaderUpdate) updateHeader();
    return true;
}

bool Recording::updateHeader() {
    // Set before the write, so that after a failure the next try waits for another 8192 frames
    // instead of coming with the next block.
    framesInHeader_ = frames_;
    const std::string header = make_header(description_, frames_);
    // pwrite leaves the file position alone, so the next append still lands after the last sample.
    return header.empty() || ::pwrite(file_, header.data(), header.size(), 0) == std::ssize(header);
}

void Recording::reportFailure() {
    if (!failed_) print_err("%sError writing data to file.\n", kWvOutPrefix);
    failed_ = true;
}

}  // namespace murvo::zil
