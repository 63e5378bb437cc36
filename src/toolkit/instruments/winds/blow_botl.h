// A blown bottle: a noisy jet across a single resonance.
#pragma once

#include "toolkit/filters/biquad.h"
#include "toolkit/filters/pole_zero.h"
#include "toolkit/instruments/winds/wind.h"
#include "toolkit/sources/excitation_tables.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Blows a noisy breath across a resonant filter and lets the filter's answer work against the
// breath. Each tick compares the mouth pressure with the filter's previous output, passes the
// difference through the jet table and feeds the result back, so the pitch comes from the tuning
// of the filter and no delay line is needed. A note tunes that filter before it starts the breath.
class BlowBotl final : public TonguedWind {
public:
    enum Controller { kVibratoGain = 1, kNoiseGain = 4, kVibratoFreq = 11, kPressure = 128 };

    BlowBotl() : TonguedWind({.frequency = 5.925, .depth = 0.0, .fullDepth = 0.4}) {
        dcBlocker_.setBlockZero(0.99);
        envelope_.setAllTimes(0.005, 0.01, 0.8, 0.01);
        rate_ = 0.02;
        setFrequency(kDefaultFrequency);
    }

    double tick() override {
        const double mouth = breath() + vibrato_.depth() * vibrato_.tick();
        const double acrossJet = mouth - bottleFilter_.lastOut();
        // The noise is scaled by the mouth pressure, so it stops with the breath. With a mouth
        // pressure of 1.2, a last filter output of 0.2 and the starting level of 20, the
        // difference is 1.0 and the noise sample is multiplied by 2 * 20 * 1.2 = 48.
        const double turbulence = (1.0 + acrossJet) * (noiseLevel_.value() * breathNoise_.tick() * mouth);
        bottleFilter_.tick(flushToZero(mouth + turbulence - acrossJet * jet_.tick(acrossJet)));
        return lastOutput_ = 0.2 * outputLevel_ * dcBlocker_.tick(acrossJet);
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        startBlowing(1.1 + 0.2 * amplitude, 0.02 * amplitude);
        // The added 0.001 keeps the level above zero at amplitude 0.
        outputLevel_ = amplitude + 0.001;
    }

    void noteOff(double amplitude) override { stopBlowing(0.02 * amplitude); }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("BlowBotl", frequency);
        bottleFilter_.setResonance(frequency_, 0.999, true);
    }

    void clear() { bottleFilter_.clear(); }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("BlowBotl", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        case kNoiseGain: noiseLevel_.turnTo(norm); return;
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kPressure: return setPressure(norm);
        default: return warnUndefinedControl("BlowBotl", number);
        }
    }

    double getNoiseGain() const { return noiseLevel_.position(); }

private:
    JetTabl jet_;
    BiQuad bottleFilter_;
    PoleZero dcBlocker_;
    Noise breathNoise_;
    Dial noiseLevel_{20.0, {.span = 30.0}};
    double outputLevel_ = 1.0;
};

}  // namespace murvo::zil
