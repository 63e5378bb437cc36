// Windows, Fourier transforms and cosine transforms on arrays of floats that the caller owns.
#pragma once

#include <cstddef>

namespace murvo {

// The windows are periodic: they start at their minimum and peak at `length / 2`.
void bartlett(float* window, size_t length);
void hanning(float* window, size_t length);
void hamming(float* window, size_t length);
void blackman(float* window, size_t length);

void apply_window(float* data, const float* window, size_t length);

// The Fourier transforms work in place on a power of two of complex points, stored as (re, im) pairs. The
// forward kernel is e^{+i...}, and an inverse transform undoes a forward one exactly. Their twiddle factors
// are computed once for each size and kept, so they are for the audio thread only.

/// Puts `floats / 2` complex points in bit-reversed order.
void bit_reverse(float* x, size_t floats);

/// Forward results are divided by `2 * points`, inverse ones doubled.
void cfft(float* x, size_t points, bool forward);

/// Between `2 * points` real samples and their packed spectrum, in which a cosine of amplitude 1 is 0.5.
/// The imaginary part of bin 0 holds the value at half the sample rate.
void rfft(float* x, size_t points, bool forward);

// The cosine transforms by their definitions, type II forward and type III back. A round trip multiplies by
// `n / 2`. A matrix is `n` rows of `n` floats, and `outputs` is at most `n`. `CosineTransform` is the fast
// way.
void the_dct_matrix(float** matrix, size_t n);
void the_inverse_dct_matrix(float** matrix, size_t n);
void the_dct_now(const float* samples, const float* const* matrix, size_t n, float* coefs, size_t outputs);
void the_inverse_dct_now(const float* coefs, const float* const* matrix, size_t n, float* samples,
                         size_t outputs);
void the_dct(const float* samples, size_t n, float* coefs, size_t outputs);

/// There is no inverse without a matrix: this does nothing.
inline void the_inverse_dct() {}

}  // namespace murvo
