// A sine for the audio loop: no branch, no call and no table.
#pragma once

namespace murvo {

/// sin(2 pi x) to within 4e-9, finer than a sample can show, and exactly 0 at every half cycle.
inline double sine_of_cycles(double x) {
    // Adding and taking away this much rounds a double to a whole number.
    constexpr double kRounder = 0x1.8p52;
    const double t = x - ((x + kRounder) - kRounder);

    // The zeros at 0 and at +-1/2 are factored out; the rest is a Chebyshev fit in t squared.
    const double u = t * t, uu = u * u;
    const double low = 25.132741154710775 - 64.8358227214758 * u;
    const double middle = 67.07662306643354 - 38.495830637848655 * u;
    const double high = 14.049443531480836 - 3.1612498260195903 * u;
    return t * (0.25 - u) * (low + uu * (middle + uu * high));
}

}  // namespace murvo
