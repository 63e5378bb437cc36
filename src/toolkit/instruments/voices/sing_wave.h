// A looped wave that sings: it glides to each pitch, and wavers.
#pragma once

#include <string>

#include "toolkit/envelopes/envelope.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/sources/modulate.h"

namespace murvo::zil {

class SingWave final : public Zil {
public:
    /// It starts silent, at 75 Hz. Throws `ZilError` when the wave cannot be opened.
    explicit SingWave(const std::string& fileName, bool raw = false) : wave_(fileName, raw) {
        modulator_.setRandomGain(0.005);
        setFrequency(75.0);
        pitchEnvelope_.setRate(1.0);
        tick();
        tick();
    }

    double tick() {
        const double speed = pitchEnvelope_.tick();
        wave_.setRate(speed * modulator_.tick() + speed);
        return lastOutput_ = wave_.tick() * gainEnvelope_.tick();
    }

    /// Glides there from the present pitch, even when an earlier glide has not arrived.
    void setFrequency(double frequency) {
        const double speed = wave_.stepFor(frequency);
        pitchEnvelope_.setTarget(speed);
        pitchEnvelope_.setRate(std::fabs(pitchEnvelope_.lastOut() - speed) * sweepRate_);
    }

    /// The share of a glide that one sample covers. It counts from the next frequency.
    void setSweepRate(double rate) { sweepRate_ = rate; }
    double getSweepRate() const { return sweepRate_; }

    void setVibratoRate(double hz) { modulator_.setVibratoRate(hz); }
    void setVibratoGain(double gain) { modulator_.setVibratoGain(gain); }
    void setRandomGain(double gain) { modulator_.setRandomGain(gain); }
    double getVibratoRate() const { return modulator_.getVibratoRate(); }
    double getVibratoGain() const { return modulator_.getVibratoGain(); }

    void setGainTarget(double gain) { gainEnvelope_.setTarget(gain); }
    void setGainRate(double rate) { gainEnvelope_.setRate(rate); }
    /// The level that the last sample had.
    double getGain() const { return gainEnvelope_.lastOut(); }
    void noteOn() { gainEnvelope_.keyOn(); }
    void noteOff() { gainEnvelope_.keyOff(); }

    void reset() {
        wave_.reset();
        lastOutput_ = 0.0;
    }

    void normalize(double peak = 1.0) { wave_.normalize(peak); }
    double lastOut() const { return lastOutput_; }

private:
    WaveLoop wave_;
    Modulate modulator_;
    Envelope gainEnvelope_;
    Envelope pitchEnvelope_;  ///< in frames of the wave for each sample
    double sweepRate_ = 0.001;
    double lastOutput_ = 0.0;
};

}  // namespace murvo::zil
