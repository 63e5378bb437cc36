// The mouthpiece of the single-reed instruments, and how they are played.
#pragma once

#include "toolkit/envelopes/envelope.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/instruments/winds/wind.h"
#include "toolkit/sources/excitation_tables.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

class Reed : public Wind {
public:
    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        startBlowing(0.55 + 0.3 * amplitude, 0.005 * amplitude);
        outputLevel_ = amplitude + 0.001;
    }

    void noteOff(double amplitude) override { stopBlowing(0.01 * amplitude); }

    /// From rest the breath jumps to the new pressure: the rate counts only while it is still moving.
    void startBlowing(double amplitude, double rate) override {
        envelope_.setRate(rate);
        envelope_.setTarget(amplitude);
    }

    void stopBlowing(double rate) override { startBlowing(0.0, rate); }

    double getStiffness() const { return reedSlope_.position(); }
    double getNoiseGain() const { return noiseLevel_.position(); }

protected:
    /// The reed of a clarinet, which the pressure in the mouth closes.
    static constexpr Dial kClarinetSlope{-0.3, {.start = -0.44, .span = 0.26}};
    static constexpr double kReedOffset = 0.7;
    /// The bell sends the wave back inverted and a little weaker.
    static constexpr double kBellReflection = -0.95;

    Reed(Dial reedSlope, double vibratoDepth)
        : Wind({.frequency = 5.735, .depth = vibratoDepth, .fullDepth = 0.5}), reedSlope_(reedSlope) {
        reedTable_.setOffset(kReedOffset);
        reedTable_.setSlope(reedSlope.value());
    }

    double breath() { return roughen(envelope_.tick(), noiseLevel_.value(), breathNoise_.tick()); }
    double reflectAtBell(double wave) { return kBellReflection * reflectionFilter_.tick(wave); }

    // The controllers, from 0 to 1.
    void setStiffness(double position) { reedTable_.setSlope(reedSlope_.turnTo(position)); }
    void setNoiseGain(double position) { noiseLevel_.turnTo(position); }
    void setPressure(double pressure) { envelope_.setValue(pressureValue_ = pressure); }

    ReedTabl reedTable_;
    OneZero reflectionFilter_;
    double outputLevel_ = 1.0;

private:
    Envelope envelope_;
    Noise breathNoise_;
    Dial reedSlope_;
    Dial noiseLevel_{0.2, {.span = 0.4}};
};

}  // namespace murvo::zil
