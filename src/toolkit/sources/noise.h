// White noise and held noise. Every draw comes from the engine's one generator, so a script that seeds it
// hears the same noise each time.
#pragma once

#include <ctime>

#include "base/numeric.h"
#include "base/random.h"

namespace murvo::zil {

/// Turns a draw of the generator into a fraction below 1.
inline constexpr double kPerDraw = 0x1p-31;

/// From -1 to just under 1.
inline double noise_tick() {
    return 2.0 * next_random() * kPerDraw - 1.0;
}

/// From 0 to just under `max`.
inline double float_random(double max) {
    return next_random() * max * kPerDraw;
}

/// From 0 to `max` - 1; once in some millions of draws the single-precision product rounds up to `max`.
inline int my_random(int max) {
    return saturate(static_cast<float>(max) * static_cast<float>(next_random()) * kPerDraw);
}

class Noise final {
public:
    Noise() = default;
    explicit Noise(unsigned seed) { setSeed(seed); }

    double tick() { return lastOutput_ = noise_tick(); }
    double lastOut() const { return lastOutput_; }

    /// Seeds the generator of the whole engine; 0 takes the seed from the clock.
    static void setSeed(unsigned seed) { seed_random(seed != 0 ? seed : std::time(nullptr)); }

private:
    double lastOutput_ = 0.0;
};

/// Noise that holds each value for a number of samples.
class SubNoise final {
public:
    explicit SubNoise(int subRate = 16) : heldFor_(subRate), rate_(subRate) {}

    double tick() {
        if (heldFor_ >= rate_) {
            noise_.tick();
            heldFor_ = 0;
        }
        ++heldFor_;
        return lastOut();
    }
    double lastOut() const { return noise_.lastOut(); }

    /// Samples for each value. Ignores a rate that is not positive.
    void setRate(int rate) {
        if (rate > 0) rate_ = rate;
    }
    int subRate() const { return rate_; }

private:
    Noise noise_;
    int heldFor_;
    int rate_;
};

}  // namespace murvo::zil
