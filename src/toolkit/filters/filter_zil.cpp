/*
 * Runs a recursive difference equation over two histories, one of gain-scaled inputs and one of
 * outputs. The setters keep each history exactly as long as its coefficient vector, and tick
 * indexes both by that one length. Each setter finishes its checks before it writes, which is what
 * leaves the filter unchanged after a refusal.
 */
#include "toolkit/filters/filter_zil.h"

#include <algorithm>

#include "base/util_string.h"
#include "toolkit/zil.h"

namespace murvo::zil {

namespace {

void refuse(const std::string& reason) {
    Zil::handleError("[murvo](via Filter): " + reason, ZilError::BAD_ARGUMENT);
}

void check_leading_coefficient(const double* aValues) {
    if (aValues[0] == 0) refuse("a[0] coefficient cannot == 0!");
}

void replace(std::vector<double>& coefficients, std::vector<double>& history, size_t count,
             const double* values) {
    if (count != history.size()) history.assign(count, 0.0);
    coefficients.assign(values, values + count);
}

}  // namespace

FilterZil::FilterZil(int nb, const double* bValues, int na, const double* aValues) {
    setCoefficients(nb, bValues, na, aValues);
}

double FilterZil::tick(double sample) {
    // Walking from the oldest entry lets each history shift in the pass that uses it.
    double& out = outputs_[0] = 0.0;
    inputs_[0] = gain_ * sample;
    for (size_t i = b_.size() - 1; i > 0; --i) {
        out += b_[i] * inputs_[i];
        inputs_[i] = inputs_[i - 1];
    }
    out += b_[0] * inputs_[0];
    for (size_t i = a_.size() - 1; i > 0; --i) {
        // out is a reference to outputs_[0], so at i = 1 this subtraction completes the output and
        // the shift below it stores the finished value for the next tick.
        out -= a_[i] * outputs_[i];
        outputs_[i] = outputs_[i - 1];
    }
    return out;
}

void FilterZil::clear() {
    std::ranges::fill(inputs_, 0.0);
    std::ranges::fill(outputs_, 0.0);
}

void FilterZil::setCoefficients(int nb, const double* bValues, int na, const double* aValues) {
    if (nb < 1 || na < 1) refuse(format("nb (%d) and na (%d) must be >= 1!", nb, na));
    check_leading_coefficient(aValues);
    // The numerator goes first because setDenominator also scales b_. With b = {2} and a = {2, 1}
    // the filter ends up with b = {1} and a = {1, 0.5}.
    setNumerator(nb, bValues);
    setDenominator(na, aValues);
}

void FilterZil::setNumerator(int nb, const double* bValues) {
    if (nb < 1) refuse(format("nb (%d) must be >= 1!", nb));
    replace(b_, inputs_, nb, bValues);
}

void FilterZil::setDenominator(int na, const double* aValues) {
    if (na < 1) refuse(format("na (%d) must be >= 1!", na));
    check_leading_coefficient(aValues);
    replace(a_, outputs_, na, aValues);
    // The divisor comes from aValues because a_[0] becomes 1 in the first step of its own loop.
    for (double& b : b_) b /= aValues[0];
    for (double& a : a_) a /= aValues[0];
}

}  // namespace murvo::zil
