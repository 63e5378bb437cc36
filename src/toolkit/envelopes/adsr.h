// The attack, decay, sustain and release contour. Times are in seconds, durations in samples.
//
// A new one is in its attack with nowhere to rise, so it goes to its sustain level without being keyed.
#pragma once

#include "toolkit/envelopes/envelope.h"

namespace murvo::zil {

class ADSR final : public Envelope {
public:
    /// What `getState()` returns.
    enum { ATTACK, DECAY, SUSTAIN, RELEASE, DONE };

    double tick() override {
        if (state_ == SUSTAIN) return value_;
        if (state_ == ATTACK) {
            if (riseTo(target_, rate_)) beginDecay();
        } else if (state_ == DECAY) {
            // A decay time with a sustain level above 1 makes the rate negative.
            if (fallTo(sustainLevel_, std::fabs(decayRate_))) beginSustain();
        } else if (state_ == RELEASE) {
            if (fallTo(0.0, rate_)) state_ = DONE;
        }
        return value_;
    }

    void keyOn() override;
    void keyOff() override;
    /// Attacks or decays to the target, which becomes the sustain level.
    void setTarget(double target) override;
    /// Jumps to the value and sustains it.
    void setValue(double value) override;
    /// Goes to `DONE` at once, where it is silent until it is keyed.
    void finish();

    void setAttackRate(double rate);
    void setDecayRate(double rate);
    void setReleaseRate(double rate);
    void setAttackTime(double seconds);
    void setDecayTime(double seconds);
    void setReleaseTime(double seconds);
    /// A decay or release that was given as a time keeps that time.
    void setSustainLevel(double level);
    void setAllTimes(double attackTime, double decayTime, double sustainLevel, double releaseTime);

    double getAttackRate() const { return attackRate_; }
    double getDecayRate() const { return decayRate_; }
    double getReleaseRate() const { return releaseRate_; }
    double getSustainLevel() const { return sustainLevel_; }
    double getAttackDuration() const { return 1.0 / attackRate_; }
    double getDecayDuration() const;
    double getReleaseDuration() const;
    double getAttackTime() const { return getAttackDuration() / Zil::srate; }
    double getDecayTime() const { return getDecayDuration() / Zil::srate; }
    double getReleaseTime() const { return getReleaseDuration() / Zil::srate; }

private:
    /// The time of a stage whose rate was set directly.
    static constexpr double kNoTime = -1.0;

    void beginDecay() {
        rate_ = decayRate_;
        target_ = sustainLevel_;
        state_ = DECAY;
        if (decayRate_ >= kAtOnce) beginSustain();
    }

    void beginSustain() {
        value_ = sustainLevel_;
        rate_ = 0.0;
        state_ = SUSTAIN;
    }

    double attackRate_ = 0.001;
    double decayRate_ = 0.001;
    double sustainLevel_ = 0.5;
    double releaseRate_ = 0.01;
    double decayTime_ = kNoTime;
    double releaseTime_ = kNoTime;
};

}  // namespace murvo::zil
