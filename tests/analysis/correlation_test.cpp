/*
 * Checks `Corr_Object` against correlations summed term by term. One workspace runs through the
 * cases in turn. Each case compares the plain results first, because the expected values are then
 * divided in place for the normalized comparison.
 */
#include "ugen/analysis/correlation.h"

#include <numeric>

#include "analysis/signals.h"
#include "ugen/util_xforms.h"

namespace murvo::test {
namespace {

std::vector<float> by_definition(std::vector<double> f, std::vector<double> g, size_t length) {
    std::vector<float> result(f.size() + g.size() - 1);
    // Zeros fill `g` up to `length`, where the index wraps round: {1, 2} against {3, 4} at length
    // 4 sums to 11, 4 and 0 before the division.
    g.resize(length);
    for (size_t lag = 0; lag < result.size(); ++lag) {
        double sum = 0;
        for (size_t t = 0; t < f.size(); ++t) sum += f[t] * g[(t + lag) % length];
        result[lag] = sum / length;
    }
    return result;
}

double squares_in_spectrum(const std::vector<double>& frame, size_t length) {
    std::vector<float> x(frame.begin(), frame.end());
    x.resize(length);
    rfft(x.data(), length / 2, true);
    return std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
}

std::vector<float> kept(std::span<const float> result) {
    return {result.begin(), result.end()};
}

// One workspace serves all cases, the long ones first: their length must not show in later results.
TEST(Correlation, FollowsItsDefinitionForLongAndShortFrames) {
    // Each length is the smallest power of two, from 1024 up, that holds f_size + g_size - 1
    // values: 1500 + 1500 - 1 = 2999 takes 4096.
    const struct {
        size_t f_size, g_size, length;
    } cases[] = {{1500, 1500, 4096}, {1025, 1, 2048}, {512, 512, 1024}, {100, 300, 1024},
                 {1000, 4, 1024},    {3, 5, 1024},    {1, 1, 1024}};
    Corr_Object workspace;
    for (const auto& [f_size, g_size, length] : cases) {
        SCOPED_TRACE(f_size);
        std::vector<double> f = noise<double>(f_size, 1), g = noise<double>(g_size, 2);
        for (size_t i = 0; i < f_size; i += 2) f[i] += 1;  // Weight at both ends of the spectrum.

        std::vector<float> expected = by_definition(f, g, length);
        workspace.setNormalize(false);
        EXPECT_THAT(kept(workspace.compute_corr(f, g)), Near(expected, 1e-7));
        // With equal sizes, `length` fits `f` against itself too.
        if (f_size == g_size) {
            EXPECT_THAT(kept(workspace.compute_corr(f, f)), Near(by_definition(f, f, length), 3e-7));
        }

        for (float& value : expected)
            value /= 1e-6 + squares_in_spectrum(f, length) + squares_in_spectrum(g, length);
        workspace.setNormalize(true);
        EXPECT_THAT(kept(workspace.compute_corr(f, g)), Near(expected, 1e-6));
    }
}

TEST(Correlation, OfAnEmptyOperandIsEmpty) {
    Corr_Object workspace;
    // An empty operand gives no results, although f_size + g_size - 1 would be 1024 here.
    EXPECT_TRUE(workspace.compute_corr({}, noise<double>(1025)).empty());
    EXPECT_TRUE(workspace.compute_corr(noise<double>(1025), {}).empty());
    EXPECT_TRUE(workspace.compute_corr({}, {}).empty());
}

}  // namespace
}  // namespace murvo::test
