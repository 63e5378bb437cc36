// A synthesiser voice: a pluck and a pulse wave through a resonance that sweeps from 2000 Hz to the note.
#pragma once

#include "toolkit/filters/form_swep.h"
#include "toolkit/instruments/synths/sampler.h"
#include "toolkit/instruments/vibrato.h"

namespace murvo::zil {

class Vorn final : public Sampler {
public:
    enum Controller {
        kVibratoGain = 1,
        kFilterQ = 2,
        kFilterSweepRate = 4,
        kVibratoFreq = 11,
        kVolume = 128
    };

    Vorn() : Sampler("special:mandpluk", "special:impuls20") {
        sweep_.setTargets(0.0, 0.7);
        envelope_.setAllTimes(0.001, 1.5, 0.6, 0.25);
        vibrato_.setFrequencyValue(vibrato_.getFrequency());
    }

    double tick() override {
        if (vibrato_.depth() != 0) {
            loopWave_.setFrequency(frequency_ * (1.0 + vibrato_.tick() * vibrato_.depth()));
        }
        const bool moving = sweep_.isSweeping();
        const double once = sweep_.tick(Sampler::tick());
        if (moving) twin_.copyResponse(sweep_);
        lastOutput_ = twin_.tick(once);
        return 3.0 * lastOutput_;
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        keyOn();
        attackGain_ = 0.5 * amplitude;
        loopGain_ = amplitude;
        sweep_.setStates(2000.0, filterQ_ + 0.05);
        sweep_.setTargets(frequency, filterQ_ + 0.099);
        sweep_.setSweepRate(filterSweepRate_ * 22050.0 / srate);
    }

    void noteOn(double amplitude) { noteOn(frequency_, amplitude); }

    /// The attack sample lasts a hundred periods.
    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Vorn", frequency);
        attackWave_.setRate(attackWave_.getSize() * 0.01 * frequency_ / srate);
        loopWave_.setFrequency(frequency_);
    }

    void setModulationSpeed(double hz) { vibrato_.setFrequency(hz); }
    void setModulationDepth(double depth) { vibrato_.setGain(depth); }
    double getModulationSpeed() const { return vibrato_.getFrequency(); }
    double getModulationDepth() const { return vibrato_.getGain(); }

    /// The filter's settings count from the next note.
    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Vorn", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        case kFilterQ: filterQ_ = 0.8 + 0.1 * norm; return;
        case kFilterSweepRate: filterSweepRate_ = norm * 0.0002; return;
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kVolume: return envelope_.setTarget(volume_ = norm);
        default: return warnUndefinedControl("Vorn", number);
        }
    }

    // The positions of the controllers.
    double getFilterQ() const { return (filterQ_ - 0.8) * 10.0; }
    double getFilterSweepRate() const { return filterSweepRate_ * 5000.0; }
    double getVolume() const { return volume_; }
    Vibrato& vibrato() { return vibrato_; }

private:
    Vibrato vibrato_{{.frequency = 6.122, .depth = 0.0, .fullDepth = 0.5}};
    FormSwep sweep_;
    BiQuad twin_;                      ///< the same resonance again, for a steeper slope
    double filterQ_ = 0.85;            ///< a pole radius
    double filterSweepRate_ = 0.0001;  ///< the share of the sweep for each sample at 22050 Hz
    double volume_ = 1.0;
};

}  // namespace murvo::zil
