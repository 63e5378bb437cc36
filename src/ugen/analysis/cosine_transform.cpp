/*
 * Computes both cosine transforms from one table and one scratch buffer. Powers of two from 2
 * upwards are reordered or rotated in work_ and go through a real Fourier transform, while other
 * sizes are summed directly. A successful resize must come before either direction, and each call
 * overwrites work_.
 */
#include "ugen/analysis/cosine_transform.h"

#include <algorithm>
#include <bit>

#include "base/numeric.h"
#include "ugen/analysis/sample_rings.h"
#include "ugen/util_xforms.h"

namespace murvo {

// Allocation zeroes the table, so the flag is dropped and the next transform fills it again.
bool CosineTransform::resize(size_t size) {
    prepared_ = false;
    return size <= kMaxSize && allocate_samples(cosines_, 4 * size) && allocate_samples(work_, size);
}

void CosineTransform::prepare() {
    if (std::exchange(prepared_, true)) return;
    for (size_t i = 0; i < cosines_.size(); ++i) {
        cosines_[i] = static_cast<float>(std::cos(kTwoPi * i / cosines_.size()));
    }
}

bool CosineTransform::by_fourier() const {
    return work_.size() >= 2 && std::has_single_bit(work_.size());
}

// Angles are table indices, taken modulo one period. One subtraction per step is enough, because
// both callers pass steps below half the table's length.
float CosineTransform::sum_of_cosines(const float* x, size_t first, size_t angle, size_t step) const {
    double sum = 0;
    angle += first * step;
    for (size_t i = first; i < work_.size(); ++i, angle += step) {
        if (angle >= cosines_.size()) angle -= cosines_.size();
        sum += x[i] * cosines_[angle];
    }
    return static_cast<float>(sum);
}

// Bin k of the folded frame, turned by k steps of the table, is coefficient k + i * coefficient (n - k).
void CosineTransform::forward(float* frame) {
    prepare();
    const size_t n = work_.size();
    if (!by_fourier()) {
        std::copy_n(frame, n, work_.data());
        // Sample i uses index k * (2i + 1) of 4n. With n = 3 and k = 2 the indices are 2, 6 and 10
        // of 12, or 60, 180 and 300 degrees.
        for (size_t k = 0; k < n; ++k) frame[k] = sum_of_cosines(work_.data(), 0, k, 2 * k);
        return;
    }
    // For n = 8, samples 0 to 7 land at 0, 7, 1, 6, 2, 5, 3, 4.
    for (size_t i = 0; i < n; ++i) work_[folded(i)] = frame[i] * n;
    rfft(work_.data(), n / 2, true);
    frame[0] = work_[0];
    // Slot 1 holds the real top bin, not an imaginary part. Index n / 2 is an eighth of a period,
    // so the factor is cos 45 degrees.
    frame[n / 2] = work_[1] * cosines_[n / 2];
    for (size_t k = 1; k < n / 2; ++k) {
        // A quarter period is n entries, so the cosine at n - k is the sine at k.
        const float cosine = cosines_[k], sine = cosines_[n - k];
        frame[k] = work_[2 * k] * cosine - work_[2 * k + 1] * sine;
        frame[n - k] = work_[2 * k] * sine + work_[2 * k + 1] * cosine;
    }
}

void CosineTransform::inverse(float* frame) {
    prepare();
    const size_t n = work_.size();
    if (!by_fourier()) {
        std::copy_n(frame, n, work_.data());
        for (size_t i = 0; i < n; ++i)
            frame[i] = 0.5f * work_[0] + sum_of_cosines(work_.data(), 1, 0, 2 * i + 1);
        return;
    }
    work_[0] = frame[0];
    work_[1] = frame[n / 2] / cosines_[n / 2];
    for (size_t k = 1; k < n / 2; ++k) {
        const float cosine = cosines_[k], sine = cosines_[n - k];
        // This is the forward rotation turned back, which restores the packed bin from
        // coefficients k and n - k.
        work_[2 * k] = frame[k] * cosine + frame[n - k] * sine;
        work_[2 * k + 1] = frame[n - k] * cosine - frame[k] * sine;
    }
    rfft(work_.data(), n / 2, false);
    for (size_t i = 0; i < n; ++i) frame[i] = 0.5f * work_[folded(i)];
}

}  // namespace murvo
