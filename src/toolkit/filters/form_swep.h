// A formant: a normalised resonance whose frequency, radius and gain glide to a target in straight lines.
#pragma once

#include "toolkit/filters/biquad.h"

namespace murvo::zil {

class FormSwep final : public BiQuad {
public:
    double tick(double sample) {
        if (sweeping_) advanceSweep();
        return BiQuad::tick(sample);
    }

    /// Ends any sweep and jumps to the resonance.
    void setResonance(double frequency, double radius) {
        sweeping_ = false;
        moveTo({frequency, radius, gain_});
    }

    /// The same with a gain; the coefficients stay when the resonance does.
    void setStates(double frequency, double radius, double gain = 1.0) {
        sweeping_ = false;
        gain_ = gain;
        if (frequency != frequency_ || radius != radius_) moveTo({frequency, radius, gain});
    }

    /// Starts a sweep from wherever the formant is now.
    void setTargets(double frequency, double radius, double gain = 1.0) {
        start_ = {frequency_, radius_, gain_};
        target_ = {frequency, radius, gain};
        sweepPosition_ = 0.0;
        sweeping_ = true;
    }

    /// The part of a sweep that one sample covers, from 0 to 1.
    void setSweepRate(double rate) { sweepRate_ = limit(rate, 0.0, 1.0); }
    void setSweepTime(double seconds) { setSweepRate(1.0 / (seconds * Zil::srate)); }

    double getFrequency() const { return frequency_; }
    double getRadius() const { return radius_; }
    double getSweepRate() const { return sweepRate_; }
    bool isSweeping() const { return sweeping_; }

private:
    struct Formant {
        double frequency = 0.0, radius = 0.0, gain = 1.0;
    };

    void advanceSweep() {
        sweepPosition_ += sweepRate_;
        sweeping_ = sweepPosition_ < 1.0;
        if (!sweeping_) return moveTo(target_);
        const auto along = [this](double from, double to) { return (to - from) * sweepPosition_ + from; };
        moveTo({along(start_.frequency, target_.frequency), along(start_.radius, target_.radius),
                along(start_.gain, target_.gain)});
    }

    void moveTo(const Formant& formant) {
        frequency_ = formant.frequency;
        radius_ = formant.radius;
        gain_ = formant.gain;
        BiQuad::setResonance(frequency_, radius_, true);
    }

    bool sweeping_ = false;
    double frequency_ = 0.0, radius_ = 0.0;
    Formant start_, target_;
    double sweepPosition_ = 0.0;
    double sweepRate_ = 0.002;
};

}  // namespace murvo::zil
