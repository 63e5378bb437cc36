/*
 * Computes windows, Fourier transforms and cosine transforms on plain float arrays. Both Fourier
 * transforms rest on `butterflies`, which puts the points in bit-reversed order, joins them in
 * passes and leaves the result unscaled. `cfft` scales afterwards, while `rfft` leaves scaling to
 * `untangle`, which runs after the butterflies going forward and before them going back. Both
 * steps take their angles from the tables that `half_circle` keeps between calls. The cosine
 * transforms share only `dct_basis` and keep no state.
 */
#include "ugen/util_xforms.h"

#include <bit>
#include <numeric>
#include <utility>

#include "base/numeric.h"

namespace murvo {

namespace {

/// Fills one period of `shape(radians)`.
void fill_period(float* window, size_t length, auto shape) {
    // Dividing by `length` rather than `length - 1` leaves out the repeat of the first sample. A
    // Hanning window of 4 is 0, 0.5, 1, 0.5.
    for (size_t i = 0; i < length; ++i) window[i] = static_cast<float>(shape(kTwoPi * i / length));
}

// A complex number that is copied out of the array, so a result may be stored over the places its
// operands came from.
struct Point {
    float re, im;

    static Point at(const float* x, size_t i) { return {x[2 * i], x[2 * i + 1]}; }
    void store(float* x, size_t i) const {
        x[2 * i] = re;
        x[2 * i + 1] = im;
    }

    Point conjugate() const { return {re, -im}; }
    Point operator+(Point b) const { return {re + b.re, im + b.im}; }
    Point operator-(Point b) const { return {re - b.re, im - b.im}; }
    Point operator*(Point b) const { return {re * b.re - im * b.im, re * b.im + im * b.re}; }
    Point operator*(float gain) const { return {re * gain, im * gain}; }

    /// Turns the forward direction's way, or the inverse's.
    template <bool Forward>
    Point turned(Point angle) const {
        return *this * (Forward ? angle : angle.conjugate());
    }
    // Multiplies by i, or by -i for the inverse, without any multiplication.
    template <bool Forward>
    Point quarter_turned() const {
        return Forward ? Point{-im, re} : Point{im, -re};
    }
};

/// `steps` points, a power of two, around the upper half of the unit circle. Never freed, as the host may
/// still be pulling audio while the process exits.
const Point* half_circle(size_t steps) {
    // The slot is the exponent of the size, so `steps` must be a power of two: 6 would share a
    // slot with 2. The 65 slots cover the results of `countr_zero` for 64 bits, 0 to 64.
    static Point* tables[65];
    Point*& table = tables[std::countr_zero(steps)];
    if (!table) [[unlikely]] {
        table = new Point[steps];
        for (size_t i = 0; i < steps; ++i) {
            // The real part is a cosine written as a shifted sine, which makes it exactly 0 at the
            // quarter turn. For 4 steps the angles are 0, 45, 90 and 135 degrees.
            table[i] = {static_cast<float>(std::sin(kPi * (0.5 - static_cast<double>(i) / steps))),
                        static_cast<float>(std::sin(kPi * i / steps))};
        }
    }
    return table;
}

/// The complex transform without any scaling. Each pass joins four transforms into one.
template <bool Forward>
void butterflies(float* x, size_t points) {
    bit_reverse(x, 2 * points);
    size_t span = 1;
    // The passes below multiply the span by 4, so a size with an odd exponent first needs one pass
    // that joins pairs. 8 points go from span 2 to 8, and 16 points from 1 to 4 to 16. A single
    // point passes through unchanged.
    if (std::countr_zero(points) % 2 == 1) {
        for (size_t i = 0; i < points; i += 2) {
            const Point a = Point::at(x, i), b = Point::at(x, i + 1);
            (a + b).store(x, i);
            (a - b).store(x, i + 1);
        }
        span = 2;
    }
    for (; span < points; span *= 4) {
        const Point* inner = half_circle(span);
        // `inner` joins a with b and c with d, each into `2 * span` points. `outer` then joins
        // those two halves, with steps half as wide.
        const Point* outer = half_circle(2 * span);
        // A group is four transforms of `span` points, hence `8 * span` floats.
        for (float* group = x; group < x + 2 * points; group += 8 * span) {
            for (size_t i = 0; i < span; ++i) {
                const Point a = Point::at(group, i);
                const Point b = Point::at(group, i + span).turned<Forward>(inner[i]);
                const Point c = Point::at(group, i + 2 * span);
                const Point d = Point::at(group, i + 3 * span).turned<Forward>(inner[i]);
                const Point sum = (c + d).turned<Forward>(outer[i]);
                // The second half of the outer angles lies a quarter turn beyond the first, so the
                // same table entry serves both.
                const Point difference = (c - d).turned<Forward>(outer[i]).template quarter_turned<Forward>();
                (a + b + sum).store(group, i);
                (a - b + difference).store(group, i + span);
                (a + b - sum).store(group, i + 2 * span);
                (a - b - difference).store(group, i + 3 * span);
            }
        }
    }
}

/// Real samples are transformed as complex points made of an even and an odd one. This converts between
/// that transform and the spectrum of the samples, a bin and its mirror image at a time.
template <bool Forward>
void untangle(float* x, size_t points, float gain) {
    // Bin 0 holds the sum of the even samples and the sum of the odd ones. Adding them gives the
    // value at zero frequency, subtracting them the one at half the sample rate. Forward takes
    // twice the gain because the other bins are doubled by `bin + mirror`.
    const Point ends = Point::at(x, 0);
    (Point{ends.re + ends.im, ends.re - ends.im} * (Forward ? 2 * gain : gain)).store(x, 0);

    const Point* angles = half_circle(points);
    // Both points are read before either is stored. At `i == points / 2` the bin is its own
    // mirror, and both stores write the same value.
    for (size_t i = 1; i <= points / 2; ++i) {
        const Point bin = Point::at(x, i), mirror = Point::at(x, points - i).conjugate();
        const Point even = bin + mirror;
        const Point odd = (mirror - bin).turned<Forward>(angles[i]).template quarter_turned<Forward>();
        ((even + odd) * gain).store(x, i);
        ((even - odd) * gain).conjugate().store(x, points - i);
    }
}

// Coefficient 0 gives 1 for every sample, so it is the plain sum.
double dct_basis(size_t coef, size_t sample, size_t n) {
    return std::cos(kPi / n * coef * (sample + 0.5));
}

}  // namespace

// Length 4 gives 0, 0.5, 1, 0.5. An odd length has no sample at the middle and stays below 1:
// length 5 peaks at 0.8.
void bartlett(float* window, size_t length) {
    const float half = length * 0.5f;
    for (size_t i = 0; i < length; ++i) window[i] = (half > i ? i : length - i) / half;
}

void hanning(float* window, size_t length) {
    fill_period(window, length, [](double p) { return 0.5 * (1 - std::cos(p)); });
}

// Starts at 0.54 - 0.46 = 0.08 rather than 0.
void hamming(float* window, size_t length) {
    fill_period(window, length, [](double p) { return 0.54 - 0.46 * std::cos(p); });
}

void blackman(float* window, size_t length) {
    fill_period(window, length, [](double p) { return 0.42 - 0.5 * std::cos(p) + 0.08 * std::cos(2 * p); });
}

void apply_window(float* data, const float* window, size_t length) {
    for (size_t i = 0; i < length; ++i) data[i] *= window[i];
}

void bit_reverse(float* x, size_t floats) {
    const size_t points = floats / 2;
    for (size_t i = 1, reversed = 0; i < points; ++i) {
        // Counting up flips the bits as far as the lowest one that is set; the mirror image flips as many.
        reversed ^= points - (points >> (std::countr_zero(i) + 1));
        // Each pair is met twice, and swapping only when the image is larger keeps the second
        // meeting from undoing the first. With 8 points, 1 and 4 are swapped at `i = 1` and left
        // alone at `i = 4`.
        if (reversed > i) {
            const Point displaced = Point::at(x, i);
            Point::at(x, reversed).store(x, i);
            displaced.store(x, reversed);
        }
    }
}

void cfft(float* x, size_t points, bool forward) {
    forward ? butterflies<true>(x, points) : butterflies<false>(x, points);
    // The sum over the points brings a factor of `points`, so a round trip gives 0.5 / points * 2
    // * points = 1.
    const float gain = forward ? 0.5f / points : 2.0f;
    for (size_t i = 0; i < 2 * points; ++i) x[i] *= gain;
}

void rfft(float* x, size_t points, bool forward) {
    if (forward) {
        butterflies<true>(x, points);
        untangle<true>(x, points, 0.25f / points);
    } else {
        untangle<false>(x, points, 1.0f);
        butterflies<false>(x, points);
    }
}

void the_dct_matrix(float** matrix, size_t n) {
    for (size_t k = 0; k < n; ++k) {
        for (size_t i = 0; i < n; ++i) matrix[k][i] = static_cast<float>(dct_basis(k, i, n));
    }
}

// The transpose of the forward matrix, so that one row holds what a single output sample needs.
void the_inverse_dct_matrix(float** matrix, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < n; ++k) matrix[i][k] = static_cast<float>(dct_basis(k, i, n));
    }
}

// `coefs` must not overlap `samples`, which are read again for each output.
void the_dct_now(const float* samples, const float* const* matrix, size_t n, float* coefs, size_t outputs) {
    for (size_t k = 0; k < outputs; ++k) coefs[k] = std::inner_product(samples, samples + n, matrix[k], 0.0f);
}

void the_inverse_dct_now(const float* coefs, const float* const* matrix, size_t n, float* samples,
                         size_t outputs) {
    for (size_t i = 0; i < outputs; ++i) {
        // Coefficient 0 counts half, as its basis has twice the energy of the others. Samples 1, 1
        // give coefficients 2, 0, and these give back 0.5 * 2 = 1 twice. `n` must be at least 1.
        samples[i] = std::inner_product(coefs + 1, coefs + n, matrix[i] + 1, 0.5f * coefs[0]);
    }
}

// Needs no matrix, but computes a cosine for each pair of sample and coefficient.
void the_dct(const float* samples, size_t n, float* coefs, size_t outputs) {
    for (size_t k = 0; k < outputs; ++k) {
        coefs[k] = 0;
        for (size_t i = 0; i < n; ++i) coefs[k] += samples[i] * dct_basis(k, i, n);
    }
}

}  // namespace murvo
