// What the wind instruments share: a player's breath, with vibrato.
#pragma once

#include "toolkit/envelopes/adsr.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/vibrato.h"

namespace murvo::zil {

class Wind : public Instrmnt {
public:
    // A rate is the envelope's step for each sample.
    virtual void startBlowing(double amplitude, double rate) = 0;
    virtual void stopBlowing(double rate) = 0;

    /// The rate with which a script starts to blow.
    void setRate(double rate) { rate_ = rate; }
    double getRate() const { return rate_; }
    /// The last position of the controller that sets the breath, called pressure or volume.
    double getPressure() const { return pressureValue_; }
    Vibrato& vibrato() { return vibrato_; }

protected:
    explicit Wind(Vibrato::Settings vibrato) : vibrato_(vibrato) {}

    /// Adds noise and then vibrato, each in proportion to the pressure.
    double roughen(double pressure, double noiseLevel, double noise) {
        pressure += pressure * noiseLevel * noise;
        return pressure + pressure * vibrato_.depth() * vibrato_.tick();
    }

    Vibrato vibrato_;
    double rate_ = 0.005;
    double pressureValue_ = 1.0;
};

/// A wind instrument whose breath has an attack, a decay and a release.
class TonguedWind : public Wind {
public:
    void startBlowing(double amplitude, double rate) override {
        envelope_.setAttackRate(rate);
        peakPressure_ = amplitude;
        envelope_.keyOn();
    }

    void stopBlowing(double rate) override {
        envelope_.setReleaseRate(rate);
        envelope_.keyOff();
    }

protected:
    using Wind::Wind;

    double breath() { return peakPressure_ * envelope_.tick(); }
    void setPressure(double level) { envelope_.setTarget(pressureValue_ = level); }

    ADSR envelope_;

private:
    double peakPressure_ = 0.0;
};

}  // namespace murvo::zil
