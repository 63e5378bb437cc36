// Test signals and their comparison, for the analyzers' tests.
#pragma once

#include <gmock/gmock.h>

#include <random>
#include <vector>

namespace murvo::test {

template <class Real = float>
std::vector<Real> noise(size_t count, unsigned seed = 1) {
    std::mt19937 generator(seed);
    std::vector<Real> samples(count);
    // Draws are floats even for double samples, so one seed gives both types equal values, and
    // narrowing them loses nothing.
    for (Real& sample : samples) sample = std::uniform_real_distribution<float>(-1, 1)(generator);
    return samples;
}

// `Pointwise` also fails when the lengths differ.
inline auto Near(const std::vector<float>& expected, double tolerance) {
    return testing::Pointwise(testing::FloatNear(static_cast<float>(tolerance)), expected);
}

}  // namespace murvo::test
