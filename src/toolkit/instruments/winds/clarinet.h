// A clarinet: a reed at the closed end of a cylindrical bore, which holds half a period.
#pragma once

#include "toolkit/delays/delay_l.h"
#include "toolkit/instruments/winds/reed.h"

namespace murvo::zil {

// Sounds a reed by passing one wave round a single delay line and an inverting bell. Each tick
// compares the returning wave with the breath from Reed and writes the reed's answer into the
// line. Reed's noteOn tunes the bore through setFrequency before the breath starts.
class Clarinet final : public Reed {
public:
    enum Controller { kVibratoGain = 1, kStiffness = 2, kNoiseGain = 4, kVibratoFreq = 11, kPressure = 128 };

    explicit Clarinet(double lowestFrequency = 30.0)
        : Reed(kClarinetSlope, 0.1), length_(longest_period(lowestFrequency)) {
        setFrequency(kDefaultFrequency);
    }

    double tick() override {
        const double mouth = breath();
        const double acrossReed = reflectAtBell(boreDelayLine_.lastOut()) - mouth;
        // The table value decides what enters the bore: 1 sends back the whole returning wave, as
        // a shut reed does, and 0 lets in the mouth pressure alone.
        const double intoBore = mouth + acrossReed * reedTable_.tick(acrossReed);
        return lastOutput_ = boreDelayLine_.tick(flushToZero(intoBore)) * outputLevel_;
    }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Clarinet", frequency);
        // The bell inverts, so two trips make one period. For 441 Hz at a sample rate of 44100 Hz
        // this is 50 - 1.5 = 48.5 samples.
        boreDelayLine_.setDelay(playable_delay(srate / frequency_ * 0.5 - 1.5, length_));
    }

    void clear() {
        boreDelayLine_.clear();
        // A zero pushes the last input out of the filter's memory.
        reflectionFilter_.tick(0.0);
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Clarinet", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        case kStiffness: return setStiffness(norm);
        case kNoiseGain: return setNoiseGain(norm);
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kPressure: return setPressure(norm);
        default: return warnUndefinedControl("Clarinet", number);
        }
    }

private:
    long length_;
    DelayL boreDelayLine_{0.5 * length_, length_};
};

}  // namespace murvo::zil
