// Room for long stretches of sound, whose size a script or a file decides.
#pragma once

#include <cstdlib>
#include <memory>

namespace murvo {

struct FreeSamples {
    void operator()(float* samples) const { std::free(samples); }
};

using SampleMemory = std::unique_ptr<float[], FreeSamples>;

/// Four gigabytes, for the sake of long files; a length that a script chooses has a lower limit of its own.
/// Below this, an `int` holds any position and the sum of any two.
inline constexpr int kMaxSamples = (1 << 30) - 1;

/// `count` samples of silence, or null when they cannot be had. The system zeroes large blocks page by
/// page as they are touched, so asking for one does not hold up the audio thread.
inline SampleMemory allocate_samples(double count) {
    if (!(count >= 1 && count <= kMaxSamples)) return nullptr;
    return SampleMemory(static_cast<float*>(std::calloc(static_cast<size_t>(count), sizeof(float))));
}

}  // namespace murvo
