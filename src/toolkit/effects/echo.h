// The input mixed with one delayed copy of itself. Delays are whole samples.
#pragma once

#include <algorithm>

#include "toolkit/delays/delay.h"
#include "toolkit/effects/effect.h"

namespace murvo::zil {

class Echo final : public Effect {
public:
    /// Starts at half the longest delay.
    explicit Echo(double longestDelay = 0.5 * Zil::srate)
        : Effect("Echo"), line_(longestFor(longestDelay) / 2, longestFor(longestDelay)) {
        keepDelayWithin(longestDelay, getDelay());
    }

    double tick(double input) { return mix(input, line_.tick(input)); }

    void clear() {
        line_.clear();
        lastOutput_ = 0.0;
    }

    /// Rebuilds the line, silent, for delays up to `max`.
    void set(double max) {
        const double delay = getDelay();
        if (std::isnan(max) || !line_.set(0, longestFor(max))) return;
        lastOutput_ = 0.0;
        keepDelayWithin(max, delay);
    }
    double getLongest() const { return line_.getMaxDelay(); }

    void setDelay(double delay) {
        if (std::isnan(delay)) return;
        if (delay < 0) warn("Echo: setDelay parameter is less than zero!");
        if (delay > getLongest()) warn("Echo: setDelay parameter is greater than delay length!");
        line_.setDelay(static_cast<long>(limit(delay, 0.0, getLongest())));
    }
    double getDelay() const { return line_.getDelay(); }

private:
    static long longestFor(double max) { return std::max(saturate(max) + 2L, 0L); }

    void keepDelayWithin(double max, double delay) { setDelay(std::min(max, delay) + 0.5); }

    Delay line_;
};

}  // namespace murvo::zil
