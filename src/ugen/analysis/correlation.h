// Cross-correlation and autocorrelation of frames.
#pragma once

#include <span>
#include <vector>

namespace murvo {

/// The workspace of a correlation. Its buffers are reused, and no result depends on an earlier one.
class Corr_Object {
public:
    Corr_Object();

    /// The workspace of the static functions.
    static Corr_Object& ourCorr();

    /// Whether results are divided by the energy of the two spectra.
    void setNormalize(bool on) { normalize_ = on; }
    bool normalize() const { return normalize_; }

    /// Value k is the sum of `f[t] * g[t + k]`, taken around a circle of zero-padded samples and divided by
    /// the circle's length: a power of two, 1024 at least. There are `f.size() + g.size() - 1` values, or
    /// none when an operand is empty or too long. They last until the next call.
    std::span<const float> compute_corr(std::span<const double> f, std::span<const double> g);

private:
    bool allocate(size_t needed);
    void xcorr_direct(size_t f_size, size_t g_size);
    void xcorr_fft(bool same_operands);

    std::vector<float> f_, g_, result_;
    bool normalize_ = false;
};

}  // namespace murvo
