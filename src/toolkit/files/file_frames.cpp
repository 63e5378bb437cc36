/*
 * Loads the frames of a sound file into one buffer and decodes single samples from it. The
 * constructor parses the header, checks the length and makes the first read; later `hold` calls
 * `readData` for a frame outside the buffer. A frame has to be held before `sample` is asked for
 * it, because `sample` does no loading or range check of its own.
 */
#include "toolkit/files/file_frames.h"

#include <algorithm>

#include "base/byte_order.h"

namespace murvo::zil {

FileFrames::FileFrames(std::ifstream file, const std::string& name, bool raw, Guard guard)
    : file_(std::move(file)), header_(read_sound_header(file_, name, raw)), guard_(guard) {
    const size_t frameBytes = header_.layout.frameBytes();
    const uint64_t held = chunked() ? kChunkFrames : header_.frames;
    // The first read takes the frames held and the one after them, unless they end the file. A file too
    // short for it fails before its buffer is made, so that no header claims more than its file fills.
    if (std::min(held + 1, header_.frames) > header_.framesPresent) throw SoundFileError(kUnreadableData);
    bytes_ = std::make_unique_for_overwrite<char[]>((held + 1) * frameBytes);
    firstFrame_.resize(frameBytes);
    readData(0);
    if (!chunked()) close();
}

void FileFrames::readData(uint64_t frame) {
    const size_t frameBytes = header_.layout.frameBytes();
    // Chunks start at multiples of 1024: frame 2500 loads 2048 to 3071, and 3072 as the frame
    // after them.
    chunkStart_ = chunked() ? frame - frame % kChunkFrames : 0;
    // Stays 0 if the read throws, so that `hold` does not take half-read bytes for frames.
    bufferFrames_ = 0;
    const uint64_t count = chunked() ? std::min(kChunkFrames, header_.frames - chunkStart_) : header_.frames;
    const bool endsFile = chunkStart_ + count == header_.frames;

    file_.seekg(header_.dataStart + chunkStart_ * frameBytes);
    if (!file_.read(bytes_.get(), (endsFile ? count : count + 1) * frameBytes)) {
        throw SoundFileError(kUnreadableData);
    }
    bufferFrames_ = count;

    // Kept apart because a chunked file has long replaced its first chunk when the last one needs
    // this frame as its guard.
    if (chunkStart_ == 0) std::copy_n(bytes_.get(), frameBytes, firstFrame_.data());
    if (endsFile) {
        char* guard = bytes_.get() + count * frameBytes;
        std::copy_n(guard_ == Guard::kFirstFrame ? firstFrame_.data() : guard - frameBytes, frameBytes,
                    guard);
    }
}

double FileFrames::sample(uint64_t frame, size_t channel) const {
    const SampleLayout& layout = header_.layout;
    const char* at = &bytes_[((frame - chunkStart_) * layout.channels + channel) * layout.sampleBytes()];
    switch (layout.format) {
    case Zil::ZIL_SINT8:
        // Unsigned bytes are centred on 128, so 0 becomes -128 and 128 becomes silence.
        return layout.unsignedBytes ? static_cast<uint8_t>(*at) - 128 : static_cast<int8_t>(*at);
    case Zil::ZIL_SINT16: return load_bytes<int16_t>(at, layout.order);
    case Zil::ZIL_SINT32: return load_bytes<int32_t>(at, layout.order);
    case Zil::MY_FLOAT32: return load_bytes<float>(at, layout.order);
    case Zil::MY_FLOAT64: return load_bytes<double>(at, layout.order);
    }
    return 0.0;
}

double FileFrames::peak() const {
    const SampleLayout& layout = header_.layout;
    // Just one chunk is in memory, so there is nothing to scan; 16-bit samples give 32768.
    if (chunked()) return layout.isFloat() ? 1.0 : std::ldexp(1.0, 8 * layout.sampleBytes() - 1);
    double peak = 0.0;
    for (uint64_t frame = 0; frame < header_.frames; ++frame) {
        for (size_t channel = 0; channel < layout.channels; ++channel) {
            peak = std::max(peak, std::fabs(sample(frame, channel)));
        }
    }
    return peak;
}

}  // namespace murvo::zil
