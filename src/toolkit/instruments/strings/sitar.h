// A string excited by a burst of noise. Each note starts up to 5 % out of tune and glides to its pitch.
#pragma once

#include "toolkit/delays/delay_a.h"
#include "toolkit/envelopes/adsr.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/strings/loop_gain.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Feeds a short burst of enveloped noise into a string loop of delay line, gain and filter. A new
// frequency sets a target delay and starts the line at a random distance from it; each tick then
// moves the line a little closer. Amplitude acts through the noise gain, and a release only lowers
// the loop gain until the next frequency.
class Sitar final : public Instrmnt {
public:
    Sitar() : Sitar(20.0) { setFrequency(kDefaultFrequency); }
    explicit Sitar(double lowestFrequency) : maxLength_(longest_period(lowestFrequency)) {
        // The sustain level is 0, so the burst ends by itself after about 41 ms, without a
        // release.
        envelope_.setAllTimes(0.001, 0.04, 0.0, 0.5);
    }

    double tick() override {
        // Each sample changes the delay by a thousandth of a percent, so a start 5 % too long
        // takes about 4900 samples to come down. Within 0.001 samples of the target the delay is
        // left alone.
        if (std::fabs(targetDelay_ - delay_) > 0.001) {
            delay_ *= delay_ > targetDelay_ ? 0.99999 : 1.00001;
            delayLine_.setDelayQuietly(delay_);
        }
        const double echo = loopFilter_.tick(delayLine_.lastOut() * loopGain_);
        const double excitation = noiseGain_ * envelope_.tick() * noise_.tick();
        return lastOutput_ = delayLine_.tick(flushToZero(echo + excitation));
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        pluck(amplitude);
        noiseGain_ = 0.1 * amplitude;
    }

    void noteOff(double amplitude) override { loopGain_ = released_loop_gain(amplitude); }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("Sitar", frequency);
        targetDelay_ = srate / frequency_;
        delay_ = targetDelay_ * (1.0 + 0.05 * noise_.tick());
        delayLine_.setDelay(delay_);
        // The gain rises with pitch, from 0.99522 at 440 Hz to its cap at 9000 Hz.
        loopGain_ = std::min(0.995 + frequency_ * 0.0000005, 0.9995);
    }

    /// As hard as the last note.
    void pluck(double /*amplitude*/) { envelope_.keyOn(); }

    void clear() {
        delayLine_.clear();
        loopFilter_.clear();
    }

private:
    long maxLength_;
    double delay_ = 0.5 * maxLength_;
    // Equal to the starting delay, so there is no glide until a frequency is set. These
    // initialisers read one another and depend on the order of declaration.
    double targetDelay_ = delay_;
    DelayA delayLine_{delay_, maxLength_};
    OneZero loopFilter_{0.01};
    Noise noise_;
    ADSR envelope_;
    double loopGain_ = 0.999;
    double noiseGain_ = 0.1;
};

}  // namespace murvo::zil
