// Noise through one resonance and one notch, under an envelope.
#pragma once

#include "toolkit/envelopes/adsr.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/instrmnt.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Shapes white noise with a single two-pole, two-zero filter and scales the result by an envelope.
// The poles make the resonance and the zeros the notch, and both keep their last frequency and
// radius here so that a controller can change one value and reuse the other. A note retunes the
// resonance to its frequency, keeps the radius, and takes its amplitude as the envelope's target.
class Resonate final : public Instrmnt {
public:
    enum Controller {
        kZeroRadius = 1,
        kPoleFrequency = 2,
        kPoleRadius = 4,
        kZeroFrequency = 11,
        kVolume = 128,
    };

    Resonate() { setResonance(4000.0, 0.95); }

    double tick() override { return lastOutput_ = filter_.tick(noise_.tick()) * envelope_.tick(); }

    void noteOn(double frequency, double amplitude) override {
        envelope_.setTarget(amplitude);
        keyOn();
        setResonance(frequency, poleRadius_);
    }

    void noteOff(double /*amplitude*/) override { keyOff(); }
    void keyOn() { envelope_.keyOn(); }
    void keyOff() { envelope_.keyOff(); }

    /// The zeros go to where they normalise the resonance, so any notch is lost.
    void setResonance(double frequency, double radius) {
        poleFrequency_ = notNegative(frequency, "setResonance frequency parameter is less than zero!");
        poleRadius_ = notNegative(radius, "setResonance radius parameter is less than 0.0!");
        // Poles on or outside the unit circle would ring for ever or grow, so the radius is pulled
        // back to just inside it.
        if (poleRadius_ >= 1) {
            warn(
                "Resonate: setResonance radius parameter is greater than or equal to 1.0, which is "
                "unstable!");
            poleRadius_ = kLargestRadius;
        }
        filter_.setResonance(poleFrequency_, poleRadius_, true);
    }

    void setNotch(double frequency, double radius) {
        zeroFrequency_ = notNegative(frequency, "setNotch frequency parameter is less than zero!");
        zeroRadius_ = notNegative(radius, "setNotch radius parameter is less than 0.0!");
        // This has to follow the resonance, which places the zeros itself; after each note a notch
        // must be set again. The radius has no upper limit, because zeros feed nothing back and
        // cannot make the filter unstable.
        filter_.setNotch(zeroFrequency_, zeroRadius_);
    }

    void setEqualGainZeroes() { filter_.setEqualGainZeroes(); }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Resonate", value);
        switch (number) {
        case kZeroRadius: return setNotch(zeroFrequency_, norm);
        // The controller spans 0 to half the sample rate: its middle is 11025 Hz at 44100 Hz.
        case kPoleFrequency: return setResonance(norm * srate * 0.5, poleRadius_);
        // Scaled so that the top of the controller gives 0.9999 and does not set off the warning
        // about the radius.
        case kPoleRadius: return setResonance(poleFrequency_, norm * kLargestRadius);
        case kZeroFrequency: return setNotch(norm * srate * 0.5, zeroRadius_);
        case kVolume: return envelope_.setTarget(norm);
        default: return warnUndefinedControl("Resonate", number);
        }
    }

private:
    static constexpr double kLargestRadius = 0.9999;

    static double notNegative(double value, const char* complaint) {
        // NaN fails this comparison too, so it is reported and becomes 0.
        if (value >= 0) return value;
        warn("Resonate: %s", complaint);
        return 0.0;
    }

    ADSR envelope_;
    BiQuad filter_;
    Noise noise_;
    double poleFrequency_ = 0.0, poleRadius_ = 0.0;
    double zeroFrequency_ = 0.0, zeroRadius_ = 0.0;
};

}  // namespace murvo::zil
