// The input mixed with a copy whose delay a slow sine sweeps between 0 and base delay x depth.
#pragma once

#include "toolkit/delays/delay_l.h"
#include "toolkit/effects/effect.h"
#include "toolkit/files/wave_loop.h"

namespace murvo::zil {

class Chorus final : public Effect {
public:
    explicit Chorus(double baseDelay = 3000) : Effect("Chorus"), baseDelay_(baseDelay) {
        set(baseDelay, 4.0);
    }

    double tick(double input) {
        const double delay = baseDelay_ * modDepth_ * 0.5 * (sweep_.tick() + 1.0);
        const bool wasInRange = inRange_;
        inRange_ = line_.setDelayQuietly(delay);
        // The line complains once for each time that the sweep leaves it.
        if (wasInRange && !inRange_) line_.setDelay(delay);
        return mix(input, line_.tick(input));
    }

    void clear() {
        line_.clear();
        lastOutput_ = 0.0;
    }

    /// Rebuilds the line, silent, with room for this base delay and depth. The sweep stays as it is.
    void set(double baseDelay, double depth) {
        const double reach = baseDelay * depth + baseDelay;
        if (!std::isnan(reach) && line_.set(saturate(baseDelay), saturate(reach) + 2L)) lastOutput_ = 0.0;
    }

    /// The base delay, in samples.
    void setDelay(double baseDelay) { baseDelay_ = baseDelay; }
    void setModDepth(double depth) { modDepth_ = depth; }
    void setModFrequency(double hz) { sweep_.setFrequency(hz); }
    double getDelay() const { return baseDelay_; }
    double getModDepth() const { return modDepth_; }
    double getModFrequency() const { return sweep_.getFrequency(); }

    /// The chorus sounds on the left only.
    double lastOutLeft() const { return lastOutput_; }
    double lastOutRight() const { return 0.0; }

private:
    DelayL line_{0.0, 0};
    WaveLoop sweep_ = WaveLoop::sine(0.25);
    double baseDelay_;
    double modDepth_ = 0.5;
    bool inRange_ = true;
};

}  // namespace murvo::zil
