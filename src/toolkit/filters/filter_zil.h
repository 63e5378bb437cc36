// The general linear filter, of any order, in direct form. A new one passes its input through.
#pragma once

#include <vector>

namespace murvo::zil {

class FilterZil final {
public:
    FilterZil() = default;
    FilterZil(int nb, const double* bValues, int na, const double* aValues);

    double tick(double sample);
    void clear();

    // These throw `ZilError`, and change nothing, for a count below 1 or an a[0] of 0. A history is kept
    // as long as its count is. Setting the denominator divides every coefficient by its first.
    void setCoefficients(int nb, const double* bValues, int na, const double* aValues);
    void setNumerator(int nb, const double* bValues);
    void setDenominator(int na, const double* aValues);

    void setGain(double gain) { gain_ = gain; }
    double getGain() const { return gain_; }
    double lastOut() const { return outputs_[0]; }

private:
    double gain_ = 1.0;
    std::vector<double> b_{1.0}, a_{1.0};
    std::vector<double> inputs_{0.0}, outputs_{0.0};  ///< newest first
};

}  // namespace murvo::zil
