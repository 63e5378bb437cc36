// A course of two slightly detuned strings. A subclass supplies the excitation.
#pragma once

#include "toolkit/delays/delay_a.h"
#include "toolkit/delays/delay_l.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/strings/loop_gain.h"

namespace murvo::zil {

class PluckTwo : public Instrmnt {
public:
    void noteOn(double frequency, double amplitude) override = 0;
    double tick() override = 0;

    /// The strings stay damped until the next frequency or base gain.
    void noteOff(double amplitude) override { loopGain_ = damping_or(0.0, (1.0 - amplitude) * 0.5); }

    void setFrequency(double frequency) override {
        frequency_ = positive_or(kDefaultFrequency, frequency,
                                 "PluckTwo: setFrequency parameter less than or equal to zero!");
        period_ = srate / frequency_;
        string1_.delayLine.setDelay(playable_delay(period_ / detune_ - 0.5, maxLength_));
        string2_.delayLine.setDelay(playable_delay(period_ * detune_ - 0.5, maxLength_));
        loopGain_ = loop_gain_at(frequency, baseLoopGain_);
        if (loopGain_ > 1) loopGain_ = kHighestLoopGain;
    }

    /// One string sounds at `detune` times the frequency, the other as far the other way.
    void setDetune(double detune) {
        detune_ = positive_or(0.1, detune, "PluckTwo: setDetune parameter less than or equal to zero!");
        string1_.delayLine.setDelay(period_ / detune_ - 0.5);
        string2_.delayLine.setDelay(period_ * detune_ - 0.5);
    }

    void setFreqAndDetune(double frequency, double detune) {
        detune_ = detune;
        setFrequency(frequency);
    }

    /// Along the string, from 0 to 1. It counts from the next pluck.
    void setPluckPosition(double position) {
        pluckPosition_ = within_unit(position, "PluckTwo: setPluckPosition parameter is less than zero!",
                                     "PluckTwo: setPluckPosition parameter is greater than 1.0!");
    }

    void setBaseLoopGain(double gain) {
        baseLoopGain_ = gain;
        loopGain_ = capped_loop_gain_at(frequency_, gain);
    }

    void clear() {
        string1_.clear();
        string2_.clear();
        combDelay_.clear();
    }

    double getDetune() const { return detune_; }
    double getPluckPosition() const { return pluckPosition_; }
    double getBaseLoopGain() const { return baseLoopGain_; }

protected:
    struct String {
        double tick(double excitation, double feedback) {
            return delayLine.tick(flushToZero(loopFilter.tick(delayLine.lastOut() * feedback + excitation)));
        }

        void clear() {
            delayLine.clear();
            loopFilter.clear();
        }

        DelayA delayLine;
        OneZero loopFilter{};
    };

    explicit PluckTwo(double lowestFrequency) : maxLength_(longest_period(lowestFrequency)) {
        frequency_ = 2 * lowestFrequency;
    }

    long maxLength_;
    double period_ = 0.5 * maxLength_;  ///< samples
    String string1_{{period_, maxLength_}};
    String string2_{{period_, maxLength_}};
    DelayL combDelay_{period_, maxLength_};  ///< takes out the partials with a node at the pluck position
    double loopGain_ = 0.999;
    double baseLoopGain_ = 0.995;
    double detune_ = 0.995;
    double pluckAmplitude_ = 0.3;
    double pluckPosition_ = 0.4;
};

}  // namespace murvo::zil
