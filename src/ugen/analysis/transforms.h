// The transform analyzers and their inverses: Fourier, cosine and the identity.
#pragma once

#include "ugen/analysis/cosine_transform.h"
#include "ugen/analysis/framing.h"

namespace murvo {

/// Sizes are rounded up to a power of two. The frame is the packed spectrum of `rfft`.
class FFT_object : public FrameAnalyzer {
public:
    FFT_object() : FrameAnalyzer("FFT") { resize(kDefaultSize); }

    size_t bins() const { return size() / 2; }
    Complex bin(size_t k) const { return {frame_[2 * k], frame_[2 * k + 1]}; }

private:
    bool allocate(size_t size) override;
    void compute() override;
};

class IFFT_object : public FrameSynthesizer {
public:
    IFFT_object() : FrameSynthesizer("IFFT") { resize(kDefaultSize); }

private:
    bool allocate(size_t size) override;
    void compute() override;
};

class Flip_object : public FrameAnalyzer {
public:
    Flip_object() : FrameAnalyzer("Flip") { resize(kDefaultSize); }
};

/// The language's `pilF`.
class UnFlip_object : public FrameSynthesizer {
public:
    UnFlip_object() : FrameSynthesizer("UnFlip") { resize(kDefaultSize); }
};

class DCT_object : public FrameAnalyzer {
public:
    DCT_object() : FrameAnalyzer("DCT") { resize(kDefaultSize); }

private:
    bool allocate(size_t size) override;
    void compute() override { cosine_.forward(frame_.data()); }

    CosineTransform cosine_;
};

class IDCT_object : public FrameSynthesizer {
public:
    IDCT_object() : FrameSynthesizer("IDCT") { resize(kDefaultSize); }

private:
    bool allocate(size_t size) override;
    void compute() override { cosine_.inverse(frame_.data()); }

    CosineTransform cosine_;
};

}  // namespace murvo
