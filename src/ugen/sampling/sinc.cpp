/*
 * Evaluates the sinc kernel directly or from a table, which is built at the first lookup and holds
 * one side only, as the kernel is even.
 */
#include "ugen/sampling/sinc.h"

#include <array>
#include <cmath>

#include "base/numeric.h"

namespace murvo {

namespace {

constexpr int kEntriesPerCrossing = 32;
using SincTable = std::array<double, kSincWidth * kEntriesPerCrossing>;

double plain_sinc(double x) {
    return x == 0 ? 1 : std::sin(kPi * x) / (kPi * x);
}

/// One half of the kernel, under a raised cosine.
SincTable sndbuf_make_sinc() {
    SincTable table;
    for (size_t i = 0; i < table.size(); ++i) {
        const double x = static_cast<double>(i) / kEntriesPerCrossing;
        const float window = 0.5 * std::cos(kPi * x / kSincWidth) + 0.5;
        table[i] = static_cast<float>(plain_sinc(x)) * double{window};
    }
    return table;
}

double sndbuf_t_sinc(double x, bool interpolate) {
    static const SincTable table = sndbuf_make_sinc();
    // Stopping one crossing early keeps entry `i + 1` inside the table; an `x` that is not a
    // number also gives 0.
    if (!(std::fabs(x) < kSincWidth - 1)) return 0;
    const double position = std::fabs(x) * kEntriesPerCrossing;
    const int i = static_cast<int>(position);
    // For x = 0.51 the position is 16.32, so the result lies 0.32 of the way from entry 16 to 17.
    return interpolate ? table[i] + (position - i) * (table[i + 1] - table[i]) : table[i];
}

}  // namespace

double sndbuf_sinc(double x, SincMethod method) {
    if (method == SincMethod::kComputed) return plain_sinc(x);
    return sndbuf_t_sinc(x, method == SincMethod::kInterpolatedTable);
}

}  // namespace murvo
