// A reed part of the way along its bore, as a bow sits on a string. Near an end it sounds like a saxophone,
// in the middle like a clarinet.
#pragma once

#include "toolkit/delays/delay_l.h"
#include "toolkit/instruments/winds/reed.h"

namespace murvo::zil {

class Saxofony final : public Reed {
public:
    enum Controller {
        kVibratoGain = 1,
        kStiffness = 2,
        kNoiseGain = 4,
        kBlowPosition = 11,
        kAperture = 26,
        kVibratoFreq = 29,
        kPressure = 128,
    };

    /// A new one is not tuned: half its length is both its delay and the frequency of its first note.
    explicit Saxofony(double lowestFrequency = 20.0)
        : Reed({0.3, {.start = 0.1, .span = 0.4}}, 0.1), length_(longest_period(lowestFrequency)) {
        splitBore(length_ / 2);
        frequency_ = length_ / 2;
        outputLevel_ = 0.3;
        pressureValue_ = 0.0;
        vibrato_.setFrequencyValue(vibrato_.getFrequency());
    }

    double tick() override {
        const double mouth = breath();
        const double fromFarEnd = reflectAtBell(farDelayLine_.lastOut());
        const double bore = fromFarEnd - nearDelayLine_.lastOut();
        const double acrossReed = mouth - bore;
        nearDelayLine_.tick(fromFarEnd);
        farDelayLine_.tick(flushToZero(mouth - acrossReed * reedTable_.tick(acrossReed) - fromFarEnd));
        return lastOutput_ = bore * outputLevel_;
    }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Saxofony", frequency);
        splitBore(playable_delay(srate / frequency_ - 3.0, length_));
    }

    /// From 0 to 1. The pitch stays.
    void setBlowPosition(double position) {
        if (position == blowPosition_) return;
        blowPosition_ = limit(position, 0.0, 1.0);
        splitBore(farDelayLine_.getDelay() + nearDelayLine_.getDelay());
    }

    void clear() {
        farDelayLine_.clear();
        nearDelayLine_.clear();
        reflectionFilter_.tick(0.0);
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Saxofony", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        case kStiffness: return setStiffness(norm);
        case kNoiseGain: return setNoiseGain(norm);
        case kBlowPosition: return setBlowPosition(norm);
        case kAperture: return reedTable_.setOffset(reedOffset_.turnTo(norm));
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kPressure: return setPressure(norm);
        default: return warnUndefinedControl("Saxofony", number);
        }
    }

    double getBlowPosition() const { return blowPosition_; }
    double getAperture() const { return reedOffset_.position(); }

private:
    void splitBore(double delay) {
        farDelayLine_.setDelay((1.0 - blowPosition_) * delay);
        nearDelayLine_.setDelay(blowPosition_ * delay);
    }

    long length_;
    DelayL farDelayLine_{0.0, length_};   ///< to the lossy end
    DelayL nearDelayLine_{0.0, length_};  ///< to the end that only inverts
    Dial reedOffset_{kReedOffset, {.start = 0.4, .span = 0.6}};
    double blowPosition_ = 0.2;
};

}  // namespace murvo::zil
