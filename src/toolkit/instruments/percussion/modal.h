// A struck body as a bank of resonances. A subclass tunes them and supplies the sound of the stick.
#pragma once

#include <vector>

#include "base/util_string.h"
#include "toolkit/envelopes/envelope.h"
#include "toolkit/files/wv_in.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/vibrato.h"

namespace murvo::zil {

class Modal : public Instrmnt {
public:
    void controlChange(int number, double value) override = 0;

    double tick() override {
        const double stick = masterGain_ * strikeFilter_.tick(strikeSample_.tick() * envelope_.tick());
        double body = 0.0;
        for (Mode& mode : modes_) body += mode.filter.tick(stick);
        lastOutput_ = directGain_ * stick + (body - directGain_ * body);
        if (vibrato_.depth() != 0) lastOutput_ *= 1.0 + vibrato_.tick() * vibrato_.depth();
        return lastOutput_;
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        strike(amplitude);
    }

    void noteOff(double amplitude) override { damp(damping_or(0.97, 1.0 - 0.03 * amplitude)); }

    /// A harder strike is brighter.
    virtual void strike(double amplitude) {
        const double gain = within_unit(amplitude, "Modal: strike amplitude is less than zero!",
                                        "Modal: strike amplitude is greater than 1.0!");
        envelope_.setRate(1.0);
        envelope_.setTarget(gain);
        strikeFilter_.setPole(1.0 - gain);
        envelope_.tick();
        strikeSample_.reset();
        damp(1.0);
    }

    /// Scales the pole radii until the next strike or tuning.
    void damp(double factor) {
        for (Mode& mode : modes_) mode.filter.setResonance(frequencyOf(mode.ratio), factor * mode.radius);
    }

    void setFrequency(double frequency) override {
        frequency_ = frequency;
        for (int i = 0; const Mode& mode : modes_) setRatioAndRadius(i++, mode.ratio, mode.radius);
    }

    /// A negative ratio is a fixed frequency in Hz. One that would alias is stored whole octaves lower, for
    /// good, and sounds there from the next strike.
    void setRatioAndRadius(int modeIndex, double ratio, double radius) {
        if (!hasMode("setRatioAndRadius", modeIndex)) return;
        Mode& mode = modes_[modeIndex];
        mode.filter.setResonance(frequencyOf(ratio), radius);
        if (std::isfinite(frequency_ * ratio)) {
            while (frequency_ * ratio > 0.5 * srate) ratio *= 0.5;
        }
        mode.ratio = ratio;
        mode.radius = radius;
    }

    void setModeGain(int modeIndex, double gain) {
        if (hasMode("setModeGain", modeIndex)) modes_[modeIndex].filter.setGain(gain);
    }

    void setMasterGain(double gain) { masterGain_ = gain; }
    /// The share of the stick's own sound in the output.
    void setDirectGain(double gain) { directGain_ = gain; }
    double getMasterGain() const { return masterGain_; }
    double getDirectGain() const { return directGain_; }
    Vibrato& vibrato() { return vibrato_; }

    void clear() {
        strikeFilter_.clear();
        for (Mode& mode : modes_) mode.filter.clear();
    }

protected:
    struct Mode {
        BiQuad filter;
        double ratio = 1.0;
        double radius = 0.0;
    };

    /// Throws `ZilError` without at least one mode.
    explicit Modal(int modeCount) {
        if (modeCount < 1) {
            handleError(format("[murvo](via Modal): Invalid number of modes (%d) argument to constructor!",
                               modeCount),
                        ZilError::BAD_ARGUMENT);
        }
        modes_.resize(modeCount);
        for (Mode& mode : modes_) mode.filter.setEqualGainZeroes();
        frequency_ = 440.0;
    }

    std::vector<Mode> modes_;
    WvIn strikeSample_;
    Envelope envelope_;
    Vibrato vibrato_{{.frequency = 6.0, .depth = 0.0, .fullDepth = 0.3}};

private:
    double frequencyOf(double ratio) const { return ratio < 0 ? -ratio : ratio * frequency_; }

    bool hasMode(const char* operation, int modeIndex) const {
        return valid_index(modeIndex, modes_.size(), "Modal", operation, "modeIndex");
    }

    OnePole strikeFilter_;
    double masterGain_ = 1.0;
    double directGain_ = 0.0;
};

}  // namespace murvo::zil
