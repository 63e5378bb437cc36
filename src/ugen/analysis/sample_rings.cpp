/*
 * Keeps samples in a circular buffer whose position_ marks where reading and adding start. Both
 * work in two pieces, up to the end of the storage and then from its beginning.
 */
#include "ugen/analysis/sample_rings.h"

#include <algorithm>
#include <functional>
#include <new>

#include "base/murvo_errmsg.h"

namespace murvo {

// Success leaves `count` zeros and no earlier contents. An excessive count or a failed allocation
// leaves the vector empty, with its old storage released.
bool allocate_samples(std::vector<float>& samples, size_t count) {
    try {
        if (count <= kMaxFrameSize) {
            samples.assign(count, 0.0f);
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    samples = std::vector<float>();
    return false;
}

// With capacity 8, position 6 and count 10, it copies 2 samples, then 6 from the start, then
// writes 2 zeros.
void SampleRing::get(float* to, size_t count) const {
    const size_t held = std::min(count, data_.size());
    const size_t before_wrap = std::min(held, data_.size() - position_);
    std::copy_n(data_.data() + position_, before_wrap, to);
    std::copy_n(data_.data(), held - before_wrap, to + before_wrap);
    std::fill(to + held, to + count, 0.0f);
}

void SampleRing::cleanup() {
    *this = {};
}

bool SampleRing::resize(size_t capacity, const char* name) {
    if (capacity == data_.size()) return capacity != 0;
    std::vector<float> data;
    const bool allocated = allocate_samples(data, capacity);
    if (!allocated) EM_log(LOG_WARNING, "%s:resize(%zu) failed to allocated...", name, capacity);
    get(data.data(), data.size());
    // The old samples must be read before this move. They were unrolled from position_, so the new
    // ring starts at 0.
    data_ = std::move(data);
    position_ = 0;
    return allocated;
}

// Adds to what the ring holds and leaves position_ alone, so overlapping frames sum.
void DeccumBuffer::put(const float* samples, size_t count) {
    const size_t kept = std::min(count, data_.size());
    const size_t before_wrap = std::min(kept, data_.size() - position_);
    float* const next = data_.data() + position_;
    std::transform(samples, samples + before_wrap, next, next, std::plus());
    std::transform(samples + before_wrap, samples + kept, data_.data(), data_.data(), std::plus());
    if (kept < count) EM_log(LOG_WARNING, "(IFFT): discarding data during OLA synthesis...");
}

}  // namespace murvo
