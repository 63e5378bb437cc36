// A sink and a source over a buffer of their own, for hosts that do not go through the driver.
#pragma once

#include <algorithm>
#include <memory>
#include <new>

#include "host/audio/tick.h"

namespace murvo {

// Owns the samples and one cursor, which the sink and source below both move with `take`. The
// cursor never passes the length, so `take` can subtract the two without wrapping.
class AudioBufferX {
public:
    explicit AudioBufferX(unsigned length) {
        if (length > 0) initialize(length);
    }

    bool initialize(unsigned length) {
        // The trailing parentheses zero the samples, so a source that nobody has filled yields
        // silence. A failed allocation gives null rather than an exception, and the length then
        // drops to 0.
        samples_.reset(new (std::nothrow) float[length]());
        length_ = samples_ ? length : 0;
        cursor_ = 0;
        return samples_ != nullptr;
    }
    void cleanup() { *this = AudioBufferX(0); }

    unsigned size() const { return length_; }
    float* data() { return samples_.get(); }

protected:
    bool rewind() {
        cursor_ = 0;
        return true;
    }
    /// Moves past the next `count` samples and gives the first. Null when fewer are left.
    float* take(size_t count) {
        // All or nothing: with 8 samples and the cursor at 6, a request for 2 succeeds and moves
        // it to 8, while one for 3 gives null and leaves it at 6.
        if (!samples_ || count > length_ - cursor_) return nullptr;
        cursor_ += count;
        return &samples_[cursor_ - count];
    }

private:
    std::unique_ptr<float[]> samples_;
    unsigned length_ = 0;
    size_t cursor_ = 0;
};

class AudioBufferOut final : public TickOut, public AudioBufferX {
public:
    using AudioBufferX::AudioBufferX;

    bool reset() override { return rewind(); }
    bool tick_out(float sample) override { return tick_out(&sample, 1); }
    bool tick_out(float left, float right) override {
        const float pair[] = {left, right};
        return tick_out(pair, 2);
    }
    bool tick_out(const float* samples, size_t count) override {
        float* place = take(count);
        if (place) std::copy_n(samples, count, place);
        return place != nullptr;
    }
};

class AudioBufferIn final : public TickIn, public AudioBufferX {
public:
    using AudioBufferX::AudioBufferX;

    bool reset() override { return rewind(); }
    bool tick_in(float* sample) override { return tick_in(sample, 1); }
    bool tick_in(float* left, float* right) override {
        // Taken in one step, so a lone last sample stays unread and neither output is written.
        const float* pair = take(2);
        if (!pair) return false;
        *left = pair[0];
        *right = pair[1];
        return true;
    }
    bool tick_in(float* samples, size_t count) override {
        const float* place = take(count);
        if (place) std::copy_n(place, count, samples);
        return place != nullptr;
    }
};

}  // namespace murvo
