// A bowed string: a delay line on either side of the bow, a lossy bridge and a resonant body.
#pragma once

#include "toolkit/delays/delay_l.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/strings/bow.h"
#include "toolkit/instruments/vibrato.h"

namespace murvo::zil {

// Simulates a string as two delay lines that meet at the bow. Each sample, the waves returning
// from both ends are compared with the bow's speed, and the friction result is added to both as
// they cross to the other line. The bridge side, filtered by the body, is the output. setFrequency
// sets the total delay and the bow's position divides it, so both go through placeBow.
class Bowed final : public Instrmnt {
public:
    enum Controller {
        kVibratoGain = 1,
        kBowPressure = 2,
        kBowPosition = 4,
        kVibratoFreq = 11,
        kVolume = 128
    };

    explicit Bowed(double lowestFrequency = 40.0)
        : neckLine_(100.0, longest_period(lowestFrequency)), bridgeLine_(29.0, neckLine_.getMaxDelay() / 2) {
        stringLoss_.setGain(0.95);
        bodyResonance_.setResonance(500.0, 0.85, true);
        bodyResonance_.setGain(0.2);
        // Replaces the starting delays of 100 and 29 samples with lengths that fit the default
        // pitch.
        setFrequency(kDefaultFrequency);
    }

    double tick() override {
        const double bowVelocity = bow_.tick();
        // Both ends turn the wave over, hence the minus signs. Both lines must be read before
        // either is ticked below, or one wave would be a sample ahead.
        const double bridgeReflection = -stringLoss_.tick(bridgeLine_.lastOut());
        const double nutReflection = -neckLine_.lastOut();
        // The two waves add up to the string's speed under the bow. With the bow at 0.2 and waves
        // of 0.05 and 0.03, the difference is 0.12.
        const double newVelocity = bow_.drag(bowVelocity - (bridgeReflection + nutReflection));
        neckLine_.tick(flushToZero(bridgeReflection + newVelocity));
        bridgeLine_.tick(flushToZero(nutReflection + newVelocity));
        if (vibrato_.depth() > 0) {
            // Starts from the resting length each time, so the swings don't pile up. Only the neck
            // side moves.
            neckLine_.setDelayQuietly(neckDelay() + totalDelay_ * vibrato_.depth() * vibrato_.tick());
        }
        return lastOutput_ = bodyResonance_.tick(bridgeLine_.lastOut());
    }

    void noteOn(double frequency, double amplitude) override {
        startBowing(amplitude, 0.001 * amplitude);
        setFrequency(frequency);
    }

    void noteOff(double amplitude) override { stopBowing((1.0 - amplitude) * 0.005); }

    // Even at amplitude 0 the bow moves, at 0.03; at 1 its peak is 0.23.
    void startBowing(double amplitude, double rate) { bow_.start(0.03 + 0.2 * amplitude, rate); }
    void stopBowing(double rate) { bow_.stop(rate); }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Bowed", frequency);
        // At 44100 samples a second, 441 Hz has a period of 100 samples, so 96 are passed on for
        // both lines together.
        totalDelay_ = playable_delay(srate / frequency_ - 4.0, INFINITY);
        placeBow();
    }

    /// As a fraction of the string's length.
    void setVibrato(double gain) { vibrato_.setDepth(gain); }

    // Empties the delay lines only; the filters, bow and vibrato keep their state.
    void clear() {
        neckLine_.clear();
        bridgeLine_.clear();
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Bowed", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        case kBowPressure: return bow_.setSlope(bowSlope_.turnTo(norm));
        case kBowPosition: bridgeRatio_.turnTo(norm); return placeBow();
        case kVibratoFreq: vibrato_.setSpeed(norm); return vibrato_.setFrequencyValue(norm);
        case kVolume: return bow_.setLevel(volumeValue_ = norm);
        default: return warnUndefinedControl("Bowed", number);
        }
    }

    Vibrato& vibrato() { return vibrato_; }
    double getBowPressure() const { return bowSlope_.position(); }
    double getBowPosition() const { return bridgeRatio_.position(); }
    double getVolume() const { return volumeValue_; }

private:
    double neckDelay() const { return totalDelay_ * (1.0 - bridgeRatio_.value()); }

    // The two parts must add up to totalDelay_, so that moving the bow keeps the pitch. Of 200
    // samples, a share of 0.127236 puts 25.4472 at the bridge and 174.5528 at the neck.
    void placeBow() {
        bridgeLine_.setDelay(totalDelay_ * bridgeRatio_.value());
        neckLine_.setDelay(neckDelay());
    }

    // Must be declared before bridgeLine_, whose initializer asks this line for its maximum delay.
    DelayL neckLine_;
    DelayL bridgeLine_;
    Bow bow_;
    OnePole stringLoss_{0.6 - 2205.0 / srate};
    BiQuad bodyResonance_;
    Vibrato vibrato_{{.frequency = 6.12723, .depth = 0.0, .fullDepth = 0.4}};
    Dial bowSlope_{3.0, {.start = 5.0, .span = -4.0}};
    Dial bridgeRatio_{0.127236, {.start = 0.027236, .span = 0.2}};  ///< the share on the bridge's side
    double totalDelay_ = 0.0;
    double volumeValue_ = 1.0;
};

}  // namespace murvo::zil
