// The sine vibrato of the physical models, with the settings that scripts read back.
#pragma once

#include "toolkit/files/wave_loop.h"
#include "toolkit/instruments/parameters.h"

namespace murvo::zil {

/// The speed in Hz at the top of every instrument's vibrato controller.
inline constexpr double kFastestVibrato = 12.0;

class Vibrato {
public:
    struct Settings {
        double frequency;  ///< Hz
        double depth;
        double fullDepth;  ///< at the top of the gain controller
    };

    explicit Vibrato(Settings settings)
        : sine_(WaveLoop::sine(settings.frequency)),
          depth_(settings.depth, {.span = settings.fullDepth}),
          frequencyValue_(settings.frequency / kFastestVibrato) {}

    /// The bare sine. Each instrument applies `depth()` in its own way.
    double tick() { return sine_.tick(); }
    double depth() const { return depth_.value(); }
    void setDepth(double depth) { depth_.overrule(depth); }
    double getFrequency() const { return sine_.getFrequency(); }

    void setFrequency(double hz) {
        sine_.setFrequency(hz);
        frequencyValue_ = hz;
    }

    // The two controllers, from 0 to 1.
    void setSpeed(double position) { setFrequency(kFastestVibrato * position); }
    void setGain(double position) { depth_.turnTo(position); }
    double getGain() const { return depth_.position(); }

    /// What scripts read as the frequency: the speed controller's position at first, Hz once it was set.
    double getFrequencyValue() const { return frequencyValue_; }
    void setFrequencyValue(double value) { frequencyValue_ = value; }

private:
    WaveLoop sine_;
    Dial depth_;
    double frequencyValue_;
};

}  // namespace murvo::zil
