/*
 * Reduces frames to single numbers by sums over their elements. The free functions keep no state;
 * Flux_Data alone remembers a frame, scaled to unit length, and compares the next one with it
 * through compute_flux.
 */
#include "ugen/analysis/features.h"

#include <cmath>
#include <numeric>

namespace murvo {

namespace {

double sum(Values frame) {
    return std::accumulate(frame.begin(), frame.end(), 0.0);
}

double energy(Values frame) {
    return std::inner_product(frame.begin(), frame.end(), frame.begin(), 0.0);
}

}  // namespace

// For {0, 0, 1, 1} the moment is 5 and the mass 2, so the result is 2.5 / 4 = 0.625. A frame that
// sums to zero counts as centred and gives 0.5.
double compute_centroid(Values frame) {
    double moment = 0;
    for (size_t i = 0; i < frame.size(); ++i) moment += i * frame[i];
    const double mass = sum(frame);
    return (mass != 0 ? moment / mass : 0.5 * frame.size()) / frame.size();
}

double compute_rms(Values frame) {
    return std::sqrt(energy(frame) / frame.size());
}

double compute_rolloff(Values frame, double fraction) {
    const double threshold = sum(frame) * fraction;
    size_t index = 0;
    for (double below = 0; index < frame.size(); ++index) {
        below += frame[index];
        if (below >= threshold) break;
    }
    return static_cast<double>(index) / frame.size();
}

double compute_zerox(Values frame) {
    size_t crossings = 0;
    // Zero counts as positive, so 1, 0, -1 has one crossing.
    for (size_t i = 1; i < frame.size(); ++i) crossings += (frame[i] >= 0) != (frame[i - 1] >= 0);
    return crossings + 0.5;
}

// The previous frame must be at least as long as the current one, whose size bounds the loop.
double compute_flux(Values current, Values previous) {
    double squares = 0;
    for (size_t i = 0; i < current.size(); ++i)
        squares += (current[i] - previous[i]) * (current[i] - previous[i]);
    return std::sqrt(squares);
}

double Flux_Data::next(Values frame) {
    if (!primed_ || frame.size() != previous_.size()) {
        previous_ = normalized_;
        previous_.resize(frame.size());
        primed_ = true;
        return 0;
    }
    const double length = std::sqrt(energy(frame));
    normalized_.resize(frame.size());
    // Dividing by the length removes the level: {3, 4} and {6, 8} both become {0.6, 0.8}. Negative
    // values become 0, and a silent frame gives zeros instead of a division by zero.
    for (size_t i = 0; i < frame.size(); ++i)
        normalized_[i] = length != 0 && frame[i] > 0 ? frame[i] / length : 0;
    const double flux = compute_flux(normalized_, previous_);
    previous_ = normalized_;
    return flux;
}

}  // namespace murvo
