// Turning a model's sound into a table that holds the facts asked of it.
#include "ugen/tables/table_builder.h"

namespace murvo::tables {

namespace {

/// A bend may also use every frequency of the sound a little, at this fraction of its strongest, so that it
/// can stay short where the sound itself is smooth.
constexpr double kBendFreedom = 0.2;

/// A sample that a bend brings to a value.
struct Pin {
    long at;
    double value;
};

/// Solves `matrix` x = `rhs` by elimination with partial pivoting. The matrix is small and well conditioned:
/// a sound's likeness at a few distinct lags.
std::vector<double> solve(std::vector<std::vector<double>> matrix, std::vector<double> rhs) {
    const size_t n = rhs.size();
    for (size_t column = 0; column < n; ++column) {
        size_t pivot = column;
        for (size_t row = column + 1; row < n; ++row) {
            if (std::fabs(matrix[row][column]) > std::fabs(matrix[pivot][column])) pivot = row;
        }
        std::swap(matrix[column], matrix[pivot]);
        std::swap(rhs[column], rhs[pivot]);
        for (size_t row = column + 1; row < n; ++row) {
            const double factor = matrix[row][column] / matrix[column][column];
            for (size_t k = column; k < n; ++k) matrix[row][k] -= factor * matrix[column][k];
            rhs[row] -= factor * rhs[column];
        }
    }
    std::vector<double> x(n);
    for (size_t row = n; row-- > 0;) {
        double sum = rhs[row];
        for (size_t k = row + 1; k < n; ++k) sum -= matrix[row][k] * x[k];
        x[row] = sum / matrix[row][row];
    }
    return x;
}

/// Adds the smallest sum of copies of `likeness`, one centred on each pin, that brings every pin to its
/// value.
void bend(Signal& signal, const std::vector<Pin>& pins, const Likeness& likeness) {
    std::vector<std::vector<double>> gram(pins.size(), std::vector<double>(pins.size()));
    std::vector<double> missing(pins.size());
    for (size_t i = 0; i < pins.size(); ++i) {
        for (size_t j = 0; j < pins.size(); ++j) gram[i][j] = likeness(pins[i].at - pins[j].at);
        missing[i] = pins[i].value - signal[pins[i].at];
    }
    const std::vector<double> weights = solve(std::move(gram), std::move(missing));
    const long size = static_cast<long>(signal.size());
    const long reach = likeness.loops ? size : static_cast<long>(likeness.lags.size());
    for (size_t i = 0; i < pins.size(); ++i) {
        for (long n = std::max(0L, pins[i].at - reach + 1); n < std::min(size, pins[i].at + reach); ++n)
            signal[n] += weights[i] * likeness(n - pins[i].at);
    }
}

}  // namespace

Signal render(const Loop& loop, size_t size) {
    Signal signal(size);
    for (const Partial& partial : loop) {
        const auto step = std::polar(1.0, kTwoPi * partial.periods / size);
        auto phasor = std::polar(partial.amplitude, partial.phase);
        for (double& sample : signal) {
            sample += phasor.imag();
            phasor *= step;
        }
    }
    return signal;
}

Likeness likeness_of(const Loop& loop, size_t size) {
    double strongest = 0;
    for (const Partial& partial : loop) strongest = std::max(strongest, std::fabs(partial.amplitude));
    Loop cosines;
    for (const Partial& partial : loop) {
        const double strength = std::pow(partial.amplitude, 2) + std::pow(kBendFreedom * strongest, 2);
        cosines.push_back({partial.periods, strength, kPi / 2});
    }
    return {render(cosines, size), true};
}

Likeness likeness_of_onset(const Signal& signal) {
    // About 1.5 ms at 22050 Hz: the attack of a pluck or a strike, which is where the bend goes.
    constexpr size_t kOnset = 32;
    const size_t length = std::min(kOnset, signal.size());
    Signal onset(length);
    for (size_t n = 0; n < length; ++n) onset[n] = signal[n] * std::pow(std::cos(kPi * n / (2 * length)), 2);
    Signal lags(length);
    for (size_t lag = 0; lag < length; ++lag) {
        for (size_t n = 0; n + lag < length; ++n) lags[lag] += onset[n] * onset[n + lag];
    }
    lags[0] *= 1 + kBendFreedom * kBendFreedom;
    return {lags, false};
}

std::vector<float> finish(Signal signal, const Facts& facts, const Likeness& likeness) {
    const auto [least, most] = std::ranges::minmax(signal);
    const double scale = (facts.high - facts.low) / (most - least);
    const double low = facts.low / scale, high = facts.high / scale;
    std::vector<Pin> pins;
    for (size_t i = 0; i < facts.begins.size(); ++i)
        pins.push_back({static_cast<long>(i), facts.begins[i] / scale});
    const auto pin = [&](long at, double value) {
        if (std::ranges::none_of(pins, [&](const Pin& held) { return held.at == at; }))
            pins.push_back({at, value});
    };
    const auto index = [&](Signal::const_iterator sample) {
        return static_cast<long>(sample - signal.cbegin());
    };
    // An end that the first values do not reach is held where the model has it.
    const auto rest = std::ranges::subrange(signal.cbegin() + static_cast<long>(pins.size()), signal.cend());
    if (std::ranges::find(facts.begins, facts.low) == facts.begins.end())
        pin(index(std::ranges::min_element(rest)), low);
    if (std::ranges::find(facts.begins, facts.high) == facts.begins.end())
        pin(index(std::ranges::max_element(rest)), high);
    // A bend may push another sample past an end; the next one holds that sample there as well.
    constexpr int kMostBends = 16;
    const double tolerance = 1e-6 / scale;
    for (int bends = 0; bends < kMostBends; ++bends) {
        bend(signal, pins, likeness);
        const auto [lowest, highest] = std::ranges::minmax_element(signal);
        const bool under = *lowest<low - tolerance, over = *highest> high + tolerance;
        if (!under && !over) break;
        if (under) pin(index(lowest), low);
        if (over) pin(index(highest), high);
    }
    std::vector<float> values(signal.size() + 1);
    for (size_t i = 0; i < signal.size(); ++i) values[i] = static_cast<float>(std::lround(signal[i] * scale));
    return values;
}

}  // namespace murvo::tables
