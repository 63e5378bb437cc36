// The rings between a stream of samples and its frames: one gathers, the other plays out by overlap-add.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace murvo {

/// The most samples that a frame, a window or a ring may hold: a minute and a half at 44100 Hz. With its
/// tables and results an analyzer takes some 30 bytes for each, and one transform a good part of a second.
inline constexpr size_t kMaxFrameSize = size_t{1} << 22;

/// Makes `samples` hold `count` zeros. False, and empty, when that many cannot be had.
bool allocate_samples(std::vector<float>& samples, size_t count);

class SampleRing {
public:
    /// Copies `count` samples in the order of time, and zeros once the ring has run out.
    void get(float* to, size_t count) const;
    void cleanup();

protected:
    /// Keeps the earliest samples. A failure is logged under `name` and leaves the ring empty.
    bool resize(size_t capacity, const char* name);

    /// The earliest sample's place, which becomes the latest's. The ring must not be empty.
    float& turn() {
        float& slot = data_[position_];
        if (++position_ == data_.size()) position_ = 0;
        return slot;
    }

    std::vector<float> data_;
    size_t position_ = 0;
};

/// The latest samples of a signal.
class AccumBuffer : public SampleRing {
public:
    bool resize(size_t capacity) { return SampleRing::resize(capacity, "AccumBuffer"); }

    void put(float sample) {
        if (!data_.empty()) turn() = sample;
    }
};

/// The samples that are still to be played.
class DeccumBuffer : public SampleRing {
public:
    bool resize(size_t capacity) { return SampleRing::resize(capacity, "DeccumBuffer"); }

    /// Adds a frame onto what is waiting, from the next sample on.
    void put(const float* samples, size_t count);

    using SampleRing::get;
    /// Takes the next sample out.
    float get() { return data_.empty() ? 0.0f : std::exchange(turn(), 0.0f); }
};

}  // namespace murvo
