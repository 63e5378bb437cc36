// Shifts pitch by reading the input at a delay that keeps growing or shrinking.
//
// Two taps drift through a window, half a window apart. Each fades out as it nears an end, where it jumps to
// the other.
#pragma once

#include <array>

#include "toolkit/effects/effect.h"

namespace murvo::zil {

class PitShift final : public Effect {
public:
    PitShift() : Effect("PitShift") {}

    double tick(double input) {
        ring_[++newest_ % ring_.size()] = input;
        readDelay_ = fold(readDelay_ + step_);
        const double fade = std::fabs(readDelay_ - kCentre) * (2 / kWindow);
        return mix(input, (1.0 - fade) * tap(readDelay_) + fade * tap(fold(readDelay_ + kWindow / 2)));
    }

    void clear() {
        ring_ = {};
        lastOutput_ = 0.0;
    }

    /// The ratio of the pitches. One that is not finite is ignored.
    void setShift(double shift) {
        if (!std::isfinite(shift)) return;
        drift_ = 1.0 - shift;
        step_ = std::fmod(drift_, kWindow);
        if (shift == 1) readDelay_ = kCentre;
    }
    double getShift() const { return 1.0 - drift_; }

private:
    // In samples.
    static constexpr double kShortest = 12;
    static constexpr double kWindow = 1000;
    static constexpr double kCentre = kShortest + kWindow / 2;

    static double fold(double delay) {
        if (delay > kShortest + kWindow) return delay - kWindow;
        return delay < kShortest ? delay + kWindow : delay;
    }

    double tap(double delay) const { return ring_[(newest_ - static_cast<int>(delay)) % ring_.size()]; }

    std::array<double, 1024> ring_{};
    size_t newest_ = 0;
    double readDelay_ = kShortest;
    double drift_ = 1.0;  ///< change of the delay per sample
    double step_ = 1.0;   ///< the same, less whole windows
};

}  // namespace murvo::zil
