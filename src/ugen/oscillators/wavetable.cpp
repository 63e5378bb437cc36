/*
 * Fills the table with the rule of each subclass. The numbered rules cut their list to its first
 * values, write or add entries, and finish with `normalize`. `CurveTable` and `WarpTable` check
 * their list first, leave the table as it was if it is refused, and do not normalize. `Gen9` and
 * `Gen10` add to what the table already holds, so calling them twice mixes the new partials with
 * the old, scaled result.
 */
#include "ugen/oscillators/wavetable.h"

#include <algorithm>
#include <utility>

#include "base/murvo_errmsg.h"

namespace murvo {

namespace {

// `Gen10` copies its list into an array of 100, so this must not grow past that.
constexpr size_t kMaxValues = 99;
constexpr size_t kMaxCurveValues = 767;

GenX::Values first_values(GenX::Values values) {
    return values.first(std::min(values.size(), kMaxValues));
}

/// One stretch of a list "value, length, value, length, value...". It may lie partly or wholly off the table.
struct Segment {
    double from, to;
    double length;      ///< In entries, before rounding.
    double start, end;  ///< Whole entries; the end belongs to the next segment.
};

// Each segment starts at the rounded end of the one before, so neighbours meet without a gap. The
// list 0, 0.5, 1, 0.5, 0 gives entries 0 to 2048 and 2048 to 4096. A length without a value after
// it draws nothing.
template <class Draw>
void for_each_segment(GenX::Values values, Draw draw) {
    double start = 0;
    for (size_t i = 0; i + 2 < values.size(); i += 2) {
        const double length = GenX::kSize * values[i + 1];
        const double end = saturate<int64_t>(start + length);
        draw(Segment{values[i], values[i + 2], length, start, end});
        start = end;
    }
}

// The result may be 4096, one past the last entry, so it serves only as a bound that a loop stays
// below.
int clip_to_table(double entry) {
    return static_cast<int>(limit(entry, 0, GenX::kSize));
}

/// What is wrong with the list of a `CurveTable`, or null.
const char* curve_fault(GenX::Values values) {
    constexpr const char* kOutOfOrder = "times must be in ascending order.";
    // At least one triple and the closing pair: 5, 8, 11 and so on. The last time is then at a
    // multiple of 3, and the loop below checks it too.
    if (values.size() <= 4 || values.size() % 3 != 2) {
        return "usage: \n size, time1, value1, curvature1, [ timeN-1, valueN-1, curvatureN-1, ] timeN, "
               "valueN)";
    }
    if (values.size() > kMaxCurveValues) return "too many arguments.";
    if (values[0] != 0) return "first time must be zero.";
    for (size_t i = 3; i < values.size(); i += 3) {
        // A time that is not a number would pass the comparison, hence the separate test.
        if (!std::isfinite(values[i]) || values[i] < values[i - 3]) return kOutOfOrder;
    }
    // Times that never rise cannot be stretched over the table.
    return std::isfinite(GenX::kSize / values[values.size() - 2]) ? nullptr : kOutOfOrder;
}

// Keeps 0 and 1 in place; base 4 takes 0.5 to 1/3. Base 1 would divide 0 by 0, so the caller skips
// it.
double asymwarp(double x, double base) {
    return (std::pow(base, x) - 1) / (base - 1);
}

// The lower half mirrors the upper, which also keeps the base of the power from going negative.
// Exponent 2 takes 0.75 to about 0.854 and 0.25 to about 0.146.
double symwarp(double x, double exponent) {
    const auto upper_half = [&](double y) { return 0.5 * (1 + std::pow(2 * y - 1, 1 / exponent)); };
    return x >= 0.5 ? upper_half(x) : 1 - upper_half(1 - x);
}

}  // namespace

void GenX::coefs(Values) {
    print_err("[murvo](via GenX): .coeffs called on abstract base class!\n");
}

void GenX::normalize() {
    double peak = 0;
    for (double& entry : table_) {
        // Some rules add to the table, so one that is not a number would never go away.
        if (!std::isfinite(entry)) entry = 0;
        peak = std::max(peak, std::fabs(entry));
    }
    // A silent table stays silent; dividing by 0 would fill it with values that are not numbers.
    if (peak == 0) return;
    for (double& entry : table_) entry /= peak;
}

void GenX::addPartial(double amplitude, double step, double phase) {
    // Turning a point about the origin spares the audio thread a sine for each entry.
    const Complex turn = to_complex({1, step});
    Complex point = to_complex({amplitude, phase});
    for (double& entry : table_) {
        entry += point.im;
        // Both parts are computed from the old point before either is replaced.
        point = {point.re * turn.re - point.im * turn.im, point.re * turn.im + point.im * turn.re};
    }
}

void Gen5::coefs(Values values) {
    // A ratio between two levels needs both above 0, so zero and negative values become a tiny
    // level.
    const auto positive = [](double value) { return value > 0 ? value : 0.000001; };
    for_each_segment(first_values(values), [&](const Segment& segment) {
        const double from = positive(segment.from);
        const double ratio = std::pow(positive(segment.to) / from, 1 / segment.length);
        // Even a segment without length writes its first value.
        const int first = clip_to_table(segment.start);
        const int end = clip_to_table(std::max(segment.end, segment.start + 1));
        // For a segment that starts before the table, the curve is moved on to entry 0: from a
        // start of -10 it has already taken 10 steps.
        double value = from * std::pow(ratio, first - segment.start);
        for (int i = first; i < end; ++i, value *= ratio) table_[i] = value;
    });
    normalize();
}

void Gen7::coefs(Values values) {
    for_each_segment(first_values(values), [&](const Segment& segment) {
        const double rise = segment.to - segment.from, run = segment.end - segment.start;
        for (int i = clip_to_table(segment.start); i < clip_to_table(segment.end); ++i) {
            // The loop runs only when the end lies after the start, so `run` is not 0 here. The
            // value `to` itself is left to the next segment.
            table_[i] = segment.from + (i - segment.start) * rise / run;
        }
    });
    normalize();
}

void Gen9::coefs(Values values) {
    // The triples are counted from the end of the list.
    for (Values rest = first_values(values); rest.size() >= 3; rest = rest.first(rest.size() - 3)) {
        // Values left over at the front are ignored: of seven, the first is skipped.
        const Values triple = rest.last(3);
        const double ratio = triple[0], amplitude = triple[1], degrees = triple[2];
        if (amplitude != 0) addPartial(amplitude, kTwoPi * ratio / kSize, kTwoPi * degrees / 360);
    }
    normalize();
}

void Gen10::coefs(Values values) {
    std::ranges::copy(first_values(values), coefs_.begin());
    for (int harmonic = coefs_.size(); harmonic >= 1; --harmonic) {
        // The division drops the remainder: harmonic 3 repeats every 1365 entries.
        const int period = kSize / harmonic;  // In whole entries.
        if (coefs_[harmonic - 1] != 0) addPartial(coefs_[harmonic - 1], kTwoPi / period, 0);
    }
    normalize();
}

void Gen17::coefs(Values values) {
    const Values weights = first_values(values);
    for (int i = 0; i < kSize; ++i) {
        const double x = i / ((kSize - 1) / 2.0) - 1;
        double sum = 0, lower = 1, polynomial = x;
        for (const double weight : weights) {
            sum += weight * polynomial;
            // Each order is 2x times the last, less the one before. At x = 0.5 the orders run 0.5,
            // -0.5, -1.
            lower = std::exchange(polynomial, 2 * x * polynomial - lower);
        }
        table_[i] = sum;
    }
    normalize();
}

void CurveTable::coefs(Values values) {
    if (const char* fault = curve_fault(values)) {
        print_err("[murvo](via CurveTable): %s\n", fault);
        return;
    }
    const double scale = (kSize - 1) / values[values.size() - 2];
    // Rounds to the nearest entry. For times 0, 1 and 4 the scale is 1023.75, which puts them at
    // entries 0, 1024 and 4095.
    const auto entry_at = [&](double time) { return static_cast<int>(time * scale + 0.5); };
    for (size_t i = 0; i + 3 < values.size(); i += 3) {
        drawCurve(entry_at(values[i]), entry_at(values[i + 3]), values[i + 1], values[i + 4], values[i + 2]);
    }
}

void CurveTable::drawCurve(int first, int last, double from, double to, double curvature) {
    // When both times fall on one entry, this is all that is written, and the division below is
    // never reached.
    table_[first] = from;
    for (int i = first + 1; i <= last; ++i) {
        const double x = static_cast<double>(i - first) / (last - first);
        // Curvature 0 would give 0 / 0, so it is drawn straight. Curvature 2 has covered only
        // about 0.27 of the way at the middle.
        table_[i] =
            from + (to - from) * (curvature == 0 ? x : std::expm1(x * curvature) / std::expm1(curvature));
    }
}

void WarpTable::coefs(Values values) {
    if (values.size() != 2) {
        print_err("[murvo](via WarpTable): expects array of exactly 2 elements.\n");
        return;
    }
    const double base = values[0], exponent = values[1];
    for (int i = 0; i < kSize; ++i) {
        double y = static_cast<double>(i) / (kSize - 1);
        if (base != 1) y = asymwarp(y, base);
        if (exponent != 1) y = symwarp(y, exponent);
        table_[i] = y;
    }
}

}  // namespace murvo
