// A pulse wave mixed with pitched noise, through a one-pole filter and an envelope.
#pragma once

#include "toolkit/envelopes/adsr.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Crossfades a looped pulse wave with noise that resonates at the same pitch, then passes the sum
// through a one-pole filter and an envelope. Setting the frequency retunes both sources together.
// A note's amplitude becomes the gain of the output filter, while the volume controller sets the
// envelope's target, so the two are separate levels.
class Simple final : public Instrmnt {
public:
    enum Controller { kBrightness = 2, kPulseMix = 4, kEnvelopeRate = 11, kVolume = 128 };

    Simple() { setFrequency(440.0); }

    double tick() override {
        // The two shares add up to 1: a mix of 0.3 takes 0.3 of the pulse and 0.7 of the noise.
        const double pulse = pulseMix_ * pulseLoop_.tick();
        const double noise = (1.0 - pulseMix_) * noiseFilter_.tick(noiseSource_.tick());
        return lastOutput_ = outputFilter_.tick(pulse + noise) * envelope_.tick();
    }

    void noteOn(double frequency, double amplitude) override {
        keyOn();
        setFrequency(frequency);
        outputFilter_.setGain(amplitude);
    }

    void noteOff(double /*amplitude*/) override { keyOff(); }
    void keyOn() { envelope_.keyOn(); }
    void keyOff() { envelope_.keyOff(); }

    void setFrequency(double frequency) override {
        frequency_ = frequency;
        noiseFilter_.setResonance(frequency, 0.98, true);
        pulseLoop_.setFrequency(frequency);
    }

    /// A value out of range is limited without a word.
    void controlChange(int number, double value) override {
        const double norm = limit(value / kControlScale, 0.0, 1.0);
        switch (number) {
        // Controller 0 puts the pole at 0.99, which is dark; the middle puts it at 0, which is
        // neutral; the top puts it at -0.99, which favours the treble. The factor 0.99 keeps it
        // inside the unit circle.
        case kBrightness: return outputFilter_.setPole(0.99 * (1.0 - 2.0 * norm));
        case kPulseMix: pulseMix_ = norm; return;
        // The rate is a change per sample. At the top a full swing from 0 to 1 takes 0.2 seconds,
        // and at the middle 0.4.
        case kEnvelopeRate: return setEnvelopeRate(norm / (0.2 * srate));
        case kVolume: return envelope_.setTarget(norm);
        default: return warnUndefinedControl("Simple", number);
        }
    }

private:
    void setEnvelopeRate(double rate) {
        envelope_.setAttackRate(rate);
        envelope_.setDecayRate(rate);
        envelope_.setReleaseRate(rate);
    }

    ADSR envelope_;
    WaveLoop pulseLoop_{"special:impuls10"};
    OnePole outputFilter_{0.5};
    BiQuad noiseFilter_;
    Noise noiseSource_;
    double pulseMix_ = 0.5;
};

}  // namespace murvo::zil
