// The wavetable generators: a table that is filled by one of the classic rules, and read by the input.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/numeric.h"

namespace murvo {

/// The table and its readers. No rule clears it first: entries that a rule does not write stay as they were.
class GenX {
public:
    static constexpr int kSize = 4096;
    using Values = std::span<const double>;

    virtual ~GenX() = default;

    /// An input from 0 to 1 reads one period, so 1 lands on the first entry again.
    double tick(float in) const { return read(std::fabs(double{in}) * kSize); }
    /// Here 0 is the first entry and 1 the last.
    double lookup(double which) const { return read(std::fabs(which) * (kSize - 1)); }

    /// Fills the table from a list whose meaning is the subclass's.
    virtual void coefs(Values values);

    bool pmsg(std::string_view message) const { return message == "print"; }

protected:
    /// Scales the table to a peak of 1.
    void normalize();
    /// Adds a sine that advances by `step` radians from one entry to the next.
    void addPartial(double amplitude, double step, double phase);

    std::array<double, kSize> table_{};

private:
    double read(double position) const {
        const auto index = saturate<uint32_t>(position);
        const double fraction = position - index;
        return (1 - fraction) * table_[index % kSize] + fraction * table_[(index + 1) % kSize];
    }
};

/// Exponential segments: a first value, then pairs of a length (a fraction of the table) and a value.
class Gen5 : public GenX {
public:
    void coefs(Values values) override;
};

/// Straight segments, listed as for `Gen5`.
class Gen7 : public GenX {
public:
    void coefs(Values values) override;
};

/// Adds partials given as triples of frequency ratio, amplitude and phase in degrees.
class Gen9 : public GenX {
public:
    void coefs(Values values) override;
};

/// Adds harmonics given by their amplitudes. Those beyond the end of the list keep their last amplitude.
class Gen10 : public GenX {
public:
    void coefs(Values values) override;

private:
    std::array<double, 100> coefs_{};
};

/// A sum of Chebyshev polynomials, from the first order up, over -1 to 1.
class Gen17 : public GenX {
public:
    void coefs(Values values) override;
};

/// Curved segments: triples of time, value and curvature, then a last time and value.
class CurveTable : public GenX {
public:
    void coefs(Values values) override;

private:
    void drawCurve(int first, int last, double from, double to, double curvature);
};

/// A ramp from 0 to 1, bent by an asymmetric base and a symmetric exponent.
class WarpTable : public GenX {
public:
    void coefs(Values values) override;
};

}  // namespace murvo
