// A stiff plucked string: four allpass filters in its loop pull the partials off the harmonic series.
#pragma once

#include <array>

#include "toolkit/delays/delay_a.h"
#include "toolkit/delays/delay_l.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/strings/loop_gain.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Models a stiff string as a loop of delay line, gain, four allpass sections and a loop filter,
// which a pluck fills with noise. The output is the string minus a delayed copy of itself, which
// imitates a pickup at some point along it. Frequency is the setting the others hang on: changing
// it recomputes the loop gain, the allpass tuning and the pickup delay from their stored values.
// So a note sets the frequency first and plucks afterwards.
class StifKarp final : public Instrmnt {
public:
    enum Controller { kStretch = 1, kPickupPosition = 4, kDamping = 11 };

    StifKarp() : StifKarp(20.0) { setFrequency(kDefaultFrequency); }
    explicit StifKarp(double lowestFrequency) : maxLength_(longest_period(lowestFrequency)) {
        frequency_ = 2 * lowestFrequency;
    }

    double tick() override {
        double echo = delayLine_.lastOut() * loopGain_;
        // The sections run in series inside the loop, so their phase shift is applied again on
        // every round trip.
        for (BiQuad& section : allpass_) echo = section.tick(echo);
        const double string = delayLine_.tick(flushToZero(loopFilter_.tick(echo)));
        // The comb stands outside the loop. It colours what is heard but leaves the circulating
        // string as it was.
        return lastOutput_ = string - combDelay_.tick(string);
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        pluck(amplitude);
    }

    /// The string stays damped until the next frequency or base gain.
    void noteOff(double amplitude) override {
        const double damping = within_unit(amplitude, "StifKarp: noteOff amplitude less than zero!",
                                           "StifKarp: noteOff amplitude greater than 1.0!");
        // A harder release damps more: 0.2 leaves a loop gain of 0.4, and 1 leaves 0, which cuts
        // the feedback altogether.
        loopGain_ = (1.0 - damping) * 0.5;
    }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("StifKarp", frequency);
        period_ = srate / frequency_;
        delayLine_.setDelay(playable_delay(period_ - 0.5, maxLength_));
        loopGain_ = loop_gain_at(frequency, baseLoopGain_);
        if (loopGain_ >= 1) loopGain_ = kHighestLoopGain;
        // Both settings are derived from the frequency or the period, so they are applied again
        // once those hold their new values. Without this the allpass sections and the pickup would
        // stay tuned to the previous note.
        setStretch(stretch_);
        setPickupPosition(pickupPosition_);
    }

    /// An amplitude outside 0..1 is reported, and played all the same.
    void pluck(double amplitude) {
        within_unit(amplitude, "StifKarp: pluck amplitude less than zero!",
                    "StifKarp: pluck amplitude greater than 1.0!");
        // The noise goes straight into the delay line, past the allpass sections and the loop
        // filter. Each pass over the string keeps 0.6 of what was there, and short strings get
        // several passes.
        for (long i = 0; i < maxLength_; ++i) {
            delayLine_.tick(flushToZero(0.6 * delayLine_.lastOut() + 0.4 * noise_.tick() * amplitude));
        }
    }

    /// The sections turn the phase at even steps from the second partial towards half the sample rate.
    void setStretch(double stretch) {
        stretch_ = stretch;
        // A stretch of 0.9 gives a radius of 0.95. From 0.9998 upwards the cap holds, which keeps
        // the poles inside the unit circle.
        const double radius = std::min(0.5 + 0.5 * stretch, 0.9999);
        const double lowest = 2.0 * frequency_;
        // For 450 Hz at 44100 Hz the lowest section is at 900 Hz and the step is 5287.5, so the
        // last section is at 16762.5 Hz, one step below half the sample rate.
        const double step = (0.5 * srate - lowest) * 0.25;
        for (int i = 0; BiQuad & section : allpass_) {
            section.setResonance(lowest + i++ * step, radius);
            // The feedback coefficients must be set first, since the next lines copy them in
            // reverse order. That mirror image makes the section an allpass: every frequency keeps
            // its level and only the phase turns.
            section.setB0(section.getA2());
            section.setB1(section.getA1());
            section.setB2(1.0);
        }
    }

    /// Along the string, from 0 to 1.
    void setPickupPosition(double position) {
        pickupPosition_ = within_unit(position, "StifKarp: setPickupPosition parameter is less than zero!",
                                      "StifKarp: setPickupPosition parameter is greater than 1.0!");
        // With a period of 100 samples, position 0.4 gives a delay of 20, and position 1 gives 50,
        // half the period.
        combDelay_.setDelay(0.5 * pickupPosition_ * period_);
    }

    void setBaseLoopGain(double gain) {
        baseLoopGain_ = gain;
        loopGain_ = capped_loop_gain_at(frequency_, gain);
    }

    void clear() {
        delayLine_.clear();
        combDelay_.clear();
        loopFilter_.clear();
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("StifKarp", value);
        switch (number) {
        // The controller runs backwards: 0 gives a stretch of 1.0 and the top gives 0.9.
        case kStretch: return setStretch(0.9 + 0.1 * (1.0 - norm));
        case kPickupPosition: return setPickupPosition(norm);
        case kDamping: return setBaseLoopGain(base_loop_gain(norm));
        default: return warnUndefinedControl("StifKarp", number);
        }
    }

    double getStretch() const { return stretch_; }
    double getPickupPosition() const { return pickupPosition_; }
    double getBaseLoopGain() const { return baseLoopGain_; }

private:
    long maxLength_;
    double period_ = 0.5 * maxLength_;  ///< samples
    DelayA delayLine_{period_, maxLength_};
    DelayL combDelay_{0.2 * maxLength_, maxLength_};
    std::array<BiQuad, 4> allpass_;
    OneZero loopFilter_;
    Noise noise_;
    double loopGain_ = 0.999;
    double baseLoopGain_ = 0.995;
    double stretch_ = 0.9999;
    double pickupPosition_ = 0.4;
};

}  // namespace murvo::zil
