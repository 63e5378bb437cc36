// The discrete cosine transform of any length, from one small table of cosines.
#pragma once

#include <cstddef>
#include <vector>

namespace murvo {

/// Type II forward and type III back, in place and without scaling: a round trip multiplies by half the
/// size. A power of two goes through the Fourier transform; any other size costs its square.
class CosineTransform {
public:
    /// Beyond this one frame of an odd size would hold the audio up for seconds.
    static constexpr size_t kMaxSize = 16384;

    bool resize(size_t size);
    void forward(float* frame);
    void inverse(float* frame);

private:
    /// Fills the table, which waits until it is needed as most scripts choose another size first.
    void prepare();
    /// The sum over `i`, from `first`, of `x[i] * cosines_[angle + i * step]`.
    float sum_of_cosines(const float* x, size_t first, size_t angle, size_t step) const;
    /// A sample's place in the order that turns the cosine transform into a Fourier transform.
    size_t folded(size_t sample) const {
        return sample % 2 == 0 ? sample / 2 : work_.size() - 1 - sample / 2;
    }
    bool by_fourier() const;

    std::vector<float> cosines_;  ///< One period, in four times as many steps as a frame has samples.
    std::vector<float> work_;
    bool prepared_ = false;
};

}  // namespace murvo
