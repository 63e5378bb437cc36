// The base of sampled instruments: an attack that plays once over a wave that loops, smoothed and enveloped.
#pragma once

#include <string>

#include "toolkit/envelopes/adsr.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"

namespace murvo::zil {

class Sampler : public Instrmnt {
public:
    void noteOn(double frequency, double amplitude) override = 0;
    void setFrequency(double frequency) override = 0;
    void controlChange(int number, double value) override = 0;

    double tick() override {
        const double mix = attackGain_ * attackWave_.tick() + loopGain_ * loopWave_.tick();
        return lastOutput_ = filter_.tick(mix) * envelope_.tick();
    }

    void noteOff(double /*amplitude*/) override { keyOff(); }

    void keyOn() {
        envelope_.keyOn();
        attackWave_.reset();
    }

    void keyOff() { envelope_.keyOff(); }

protected:
    /// Takes the paths of two raw files or built-in tables. It is silent until it is keyed.
    Sampler(const std::string& attack, const std::string& loop)
        : attackWave_(attack, true), loopWave_(loop, true) {
        envelope_.finish();
        frequency_ = 440.0;
    }

    ADSR envelope_;
    WvIn attackWave_;
    WaveLoop loopWave_;
    OnePole filter_;
    double attackGain_ = 0.25;
    double loopGain_ = 0.25;
};

}  // namespace murvo::zil
