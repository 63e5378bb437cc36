// The simplest plucked string: a loop that a pluck fills with filtered noise.
#pragma once

#include "toolkit/delays/delay_a.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/strings/loop_gain.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Plays one string as a feedback loop: a pluck writes filtered noise into the delay line, and each
// tick sends the line's output back through a gain and a filter, so the sound dies away. The
// length of the line sets the pitch. A note sets the frequency before it plucks, because that step
// also restores the loop gain that a release has lowered.
class Plucked final : public Instrmnt {
public:
    explicit Plucked(double lowestFrequency) : maxLength_(longest_period(lowestFrequency)) {}

    double tick() override {
        const double echo = loopFilter_.tick(delayLine_.lastOut() * loopGain_);
        // The factor 3 raises only the output; the sample that goes back into the loop is stored
        // without it.
        return lastOutput_ = 3.0 * delayLine_.tick(flushToZero(echo));
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        pluck(amplitude);
    }

    void noteOff(double amplitude) override { loopGain_ = released_loop_gain(amplitude); }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Plucked", frequency);
        // At 44100 Hz a note of 441 Hz has a period of 100 samples and asks for a delay of 99.5.
        delayLine_.setDelay(playable_delay(srate / frequency_ - 0.5, maxLength_));
        loopGain_ = loop_gain_at(frequency_, 0.995);
        if (loopGain_ >= 1) loopGain_ = kHighestLoopGain;
    }

    /// A harder pluck is brighter. Some of the old note stays in the string.
    void pluck(double amplitude) {
        const double gain = within_unit(amplitude, "Plucked: pluck amplitude less than zero!",
                                        "Plucked: pluck amplitude greater than 1.0!");
        // Full amplitude gives a pole of 0.849 and a gain of 0.5, while 0.2 gives 0.969 and 0.1.
        // The lower pole keeps more of the treble.
        pickFilter_.setPole(0.999 - 0.15 * gain);
        pickFilter_.setGain(0.5 * gain);
        // The count is the longest period, not the current one. A string tuned to a quarter of it
        // is passed over about four times, which leaves some 0.13 of the old note.
        for (long i = 0; i < maxLength_; ++i) {
            delayLine_.tick(0.6 * delayLine_.lastOut() + pickFilter_.tick(noise_.tick()));
        }
    }

    void clear() {
        delayLine_.clear();
        loopFilter_.clear();
        pickFilter_.clear();
    }

private:
    long maxLength_;
    DelayA delayLine_{0.5 * maxLength_, maxLength_};
    OneZero loopFilter_;
    OnePole pickFilter_;
    Noise noise_;
    double loopGain_ = 0.999;
};

}  // namespace murvo::zil
