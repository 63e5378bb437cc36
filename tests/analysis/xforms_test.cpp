/*
 * Checks windows, Fourier transforms and cosine transforms against direct sums or known values.
 * The Fourier round trips run in one buffer, so the inverse starts from the forward transform's
 * own output. The direct cosine transform is first tested by itself, then serves as the reference
 * for the matrices and the fast one.
 */
#include <complex>

#include "analysis/signals.h"
#include "base/numeric.h"
#include "ugen/analysis/cosine_transform.h"
#include "ugen/util_xforms.h"

namespace murvo::test {
namespace {

/// Bin `k` of the forward transform by its definition, unscaled.
std::complex<double> dft_bin(const std::vector<std::complex<double>>& x, size_t k) {
    // The exponent is positive: with four points, a lone 1 at index 1 gives i in bin 1.
    std::complex<double> sum;
    for (size_t i = 0; i < x.size(); ++i) sum += x[i] * std::polar(1.0, kTwoPi * k * i / x.size());
    return sum;
}

TEST(Windows, ArePeriodic) {
    // The period is the length, not one less: five Bartlett points rise as 2i/5, and the closing 0
    // is left out. The empty case has no room for any write.
    const struct {
        void (*fill)(float*, size_t);
        std::vector<float> expected;
    } cases[] = {
        {bartlett, {0, 0.5, 1, 0.5}},     {bartlett, {0, 0.4, 0.8, 0.8, 0.4}}, {hanning, {0, 0.5, 1, 0.5}},
        {hamming, {0.08, 0.54, 1, 0.54}}, {blackman, {0, 0.34, 1, 0.34}},      {blackman, {}},
    };
    for (const auto& [fill, expected] : cases) {
        std::vector<float> window(expected.size(), -1);
        fill(window.data(), window.size());
        EXPECT_THAT(window, Near(expected, 1e-7));
    }
}

TEST(Fourier, BitReversalMovesWholePoints) {
    std::vector<float> x = {0, 10, 1, 11, 2, 12, 3, 13, 4, 14, 5, 15, 6, 16, 7, 17};
    // The size counts floats, two to a point. Of the 8 points, 1 (001) trades places with 4 (100),
    // and 3 (011) with 6 (110); the others read the same reversed.
    bit_reverse(x.data(), x.size());
    EXPECT_THAT(x, testing::ElementsAre(0, 10, 4, 14, 2, 12, 6, 16, 1, 11, 5, 15, 3, 13, 7, 17));
}

TEST(Fourier, ComplexTransformFollowsItsDefinitionAndInverts) {
    for (size_t points = 1; points <= 512; points *= 2) {
        SCOPED_TRACE(points);
        const std::vector<float> input = noise(2 * points);
        std::vector<std::complex<double>> z;
        for (size_t i = 0; i < points; ++i) z.emplace_back(input[2 * i], input[2 * i + 1]);
        std::vector<float> expected;
        for (size_t k = 0; k < points; ++k) {
            // The scale is one over the number of floats, so a single point is halved. A plain
            // inverse sum would then return half the input, and the inverse has to double it.
            const auto bin = dft_bin(z, k) / (2.0 * points);
            expected.insert(expected.end(), {float(bin.real()), float(bin.imag())});
        }
        std::vector<float> x = input;
        cfft(x.data(), points, true);
        EXPECT_THAT(x, Near(expected, 1e-7));
        cfft(x.data(), points, false);
        EXPECT_THAT(x, Near(input, 1e-6));
    }
}

TEST(Fourier, RealTransformPacksItsSpectrumAndInverts) {
    for (size_t points = 1; points <= 512; points *= 2) {
        SCOPED_TRACE(points);
        const std::vector<float> input = noise(2 * points);
        const std::vector<std::complex<double>> z(input.begin(), input.end());
        std::vector<float> expected;
        for (size_t k = 0; k < points; ++k) {
            const auto bin = dft_bin(z, k) / (2.0 * points);
            expected.insert(expected.end(), {float(bin.real()), float(bin.imag())});
        }
        // For real input, bins 0 and `points` have no imaginary part, so the latter's real part
        // takes the free place: samples 3, 1 give 2, 1.
        expected[1] = dft_bin(z, points).real() / (2.0 * points);
        std::vector<float> x = input;
        rfft(x.data(), points, true);
        EXPECT_THAT(x, Near(expected, 1e-7));
        rfft(x.data(), points, false);
        EXPECT_THAT(x, Near(input, 1e-6));
    }
}

TEST(Cosine, DirectTransformGivesKnownCoefficients) {
    const float samples[] = {1, 2, 3, 4};
    std::vector<float> coefs(4, -1);
    the_dct(samples, 4, coefs.data(), 3);
    // Coefficient 1 is -3 cos(pi/8) - cos(3 pi/8); the last is beyond what was asked for.
    EXPECT_THAT(coefs, Near({10, -3.154322, 0, -1}, 1e-6));
}

TEST(Cosine, MatricesAndFastTransformAgreeWithTheDirectOne) {
    CosineTransform fast;
    for (size_t n : {1, 2, 3, 4, 8, 100, 127, 256}) {
        SCOPED_TRACE(n);
        // Coefficients are unscaled sums of `n` terms, so the allowed error grows with `n`.
        const double tolerance = 1e-6 * n;
        const std::vector<float> samples = noise(n);
        std::vector<float> coefs(n), round_trip = samples, out(n), cells(n * n);
        the_dct(samples.data(), n, coefs.data(), n);
        // Forward and inverse together multiply by n/2. The float divisor keeps 0.5 for `n` = 1.
        for (float& sample : round_trip) sample *= n / 2.0f;

        std::vector<float*> matrix;
        for (size_t row = 0; row < n; ++row) matrix.push_back(&cells[row * n]);
        the_dct_matrix(matrix.data(), n);
        the_dct_now(samples.data(), matrix.data(), n, out.data(), n);
        EXPECT_THAT(out, Near(coefs, tolerance));
        the_inverse_dct_matrix(matrix.data(), n);
        // Starts from the reference coefficients, not from `out`, so that errors of the forward
        // matrix do not carry over.
        the_inverse_dct_now(coefs.data(), matrix.data(), n, out.data(), n);
        EXPECT_THAT(out, Near(round_trip, tolerance));

        ASSERT_TRUE(fast.resize(n));
        out = samples;
        fast.forward(out.data());
        EXPECT_THAT(out, Near(coefs, tolerance));
        fast.inverse(out.data());
        EXPECT_THAT(out, Near(round_trip, tolerance));
    }
}

}  // namespace
}  // namespace murvo::test
