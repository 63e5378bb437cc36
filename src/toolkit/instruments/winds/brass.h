// A brass instrument: the lips are a resonance that opens the way from the mouth to the bore.
#pragma once

#include "toolkit/delays/delay_a.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/filters/pole_zero.h"
#include "toolkit/instruments/winds/wind.h"

namespace murvo::zil {

// Buzzes a lip resonance against the wave that returns through a single bore delay. Each tick
// drives the lip filter with the pressure across the lips, squares its output into an opening, and
// sends a mix of mouth and returning pressure into the bore. setFrequency tunes lips and bore
// together; the lip and slide controllers then bend one away from the other, measured from the
// tuned note.
class Brass final : public TonguedWind {
public:
    enum Controller { kVibratoGain = 1, kLip = 2, kSlide = 4, kVibratoFreq = 11, kPressure = 128 };

    explicit Brass(double lowestFrequency = 20.0)
        : TonguedWind({.frequency = 6.137, .depth = 0.0, .fullDepth = 0.4}),
          length_(longest_period(lowestFrequency)) {
        lipFilter_.setGain(0.03);
        dcBlocker_.setBlockZero(0.99);
        envelope_.setAllTimes(0.005, 0.001, 1.0, 0.01);
        setFrequency(kDefaultFrequency);
    }

    double tick() override {
        const double mouth = 0.3 * (breath() + vibrato_.depth() * vibrato_.tick());
        const double bore = 0.85 * boreDelayLine_.lastOut();
        const double lips = lipFilter_.tick(mouth - bore);
        // The square opens the lips for a swing either way, and the cap keeps both weights of the
        // mix between 0 and 1. A filter output of 0.5 gives 0.25 mouth and 0.75 bore; 1.4 squares
        // to 1.96 and counts as 1.
        const double opening = std::min(lips * lips, 1.0);
        const double intoBore = dcBlocker_.tick(opening * mouth + (1.0 - opening) * bore);
        return lastOutput_ = boreDelayLine_.tick(flushToZero(intoBore));
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        startBlowing(amplitude, 0.001 * amplitude);
    }

    void noteOff(double amplitude) override { stopBlowing(0.005 * amplitude); }

    /// Centres the slide and the lips. The note is the second mode of the bore.
    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Brass", frequency);
        // Two periods and three samples: 441 Hz at a sample rate of 44100 Hz gives 203.
        slideTarget_ = srate / frequency_ * 2.0 + 3.0;
        boreDelayLine_.setDelay(slideTarget_);
        setLip(frequency_);
    }

    void setLip(double frequency) {
        const char* const complaint = "Brass: setLip parameter is less than or equal to zero!";
        lipFilter_.setResonance(positive_or(kDefaultFrequency, frequency, complaint), 0.997);
    }

    void clear() {
        boreDelayLine_.clear();
        lipFilter_.clear();
        dcBlocker_.clear();
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Brass", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        // A quarter of the note's frequency at 0, the note itself at 0.5, four times it at 1.
        // frequency_ stays as it was, so repeated moves do not add up.
        case kLip: lipValue_ = norm; return setLip(frequency_ * std::pow(4.0, 2.0 * norm - 1.0));
        // Runs from half to one and a half times slideTarget_: 101.5 to 304.5 samples for a target
        // of 203.
        case kSlide: slideValue_ = norm; return boreDelayLine_.setDelay(slideTarget_ * (0.5 + norm));
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kPressure: return setPressure(norm);
        default: return warnUndefinedControl("Brass", number);
        }
    }

    double getLip() const { return lipValue_; }
    double getSlide() const { return slideValue_; }

private:
    long length_;
    DelayA boreDelayLine_{0.5 * length_, length_};
    BiQuad lipFilter_;
    PoleZero dcBlocker_;
    double slideTarget_ = 0.0;  ///< the bore's delay with the slide centred
    double lipValue_ = 0.1;
    double slideValue_ = length_;
};

}  // namespace murvo::zil
