/*
 * Turns key events, times and levels into the state, target and rate that `tick` steps by. A decay
 * or release time is kept beside its rate, so that the rate can be worked out again when the
 * sustain level moves; setting a rate directly drops the time.
 */
#include "toolkit/envelopes/adsr.h"

#include <algorithm>

#include "base/murvo_errmsg.h"

namespace murvo::zil {

namespace {

/// How many samples a stage takes. With no distance to cover its rate is 0, and only its time can tell.
double stage_duration(double distance, double rate, double seconds) {
    // With the sustain level at 1, a decay time of 0.5 s has the rate 0, and 0 / 0 would be NaN;
    // the answer is then half of `srate`. `kNoTime` is negative and counts as 0.
    return distance == 0 && rate == 0 ? std::max(seconds, 0.0) * Zil::srate : distance / rate;
}

}  // namespace

void ADSR::keyOn() {
    target_ = 1.0;
    rate_ = attackRate_;
    state_ = ATTACK;
}

void ADSR::keyOff() {
    // The time runs from the value at this moment: a key lifted at 0.2 in mid-attack still takes
    // all of it to reach 0.
    rate_ = releaseTime_ > 0 ? std::fabs(value_) / (releaseTime_ * Zil::srate) : releaseRate_;
    target_ = 0.0;
    state_ = RELEASE;
}

void ADSR::setTarget(double target) {
    target_ = target;
    if (target > value_) {
        setSustainLevel(target);
        rate_ = attackRate_;
        state_ = ATTACK;
    } else if (target < value_) {
        // Has to come before `decayRate_` is read, since it works that rate out again when a decay
        // time is set.
        setSustainLevel(target);
        rate_ = decayRate_;
        state_ = DECAY;
    }
}

void ADSR::setValue(double value) {
    setSustainLevel(value);
    target_ = value_ = value;
    rate_ = 0.0;
    state_ = SUSTAIN;
}

void ADSR::finish() {
    target_ = value_ = 0.0;
    state_ = DONE;
}

void ADSR::setAttackRate(double rate) {
    attackRate_ = corrected(rate, "ADSR", "rates");
}

void ADSR::setDecayRate(double rate) {
    decayRate_ = corrected(rate, "ADSR", "rates");
    decayTime_ = kNoTime;
}

void ADSR::setReleaseRate(double rate) {
    releaseRate_ = corrected(rate, "ADSR", "rates");
    releaseTime_ = kNoTime;
}

void ADSR::setAttackTime(double seconds) {
    attackRate_ = 1.0 / (corrected(seconds, "ADSR", "rates") * Zil::srate);
}

void ADSR::setDecayTime(double seconds) {
    decayTime_ = corrected(seconds, "ADSR", "times");
    decayRate_ = decayTime_ == 0 ? kAtOnce : (1.0 - sustainLevel_) / (decayTime_ * Zil::srate);
}

void ADSR::setReleaseTime(double seconds) {
    releaseTime_ = corrected(seconds, "ADSR", "times");
    releaseRate_ = sustainLevel_ / (releaseTime_ * Zil::srate);
    // 0 / 0, from a level and a time that are both 0.
    if (std::isnan(releaseRate_)) releaseRate_ = kAtOnce;
}

void ADSR::setSustainLevel(double level) {
    if (level < 0) print_out("[murvo](via ADSR): sustain level out of range ... correcting!\n");
    sustainLevel_ = level < 0 ? 0.0 : level;
    if (decayTime_ > 0) setDecayTime(decayTime_);
    if (releaseTime_ > 0) setReleaseTime(releaseTime_);
}

void ADSR::setAllTimes(double attackTime, double decayTime, double sustainLevel, double releaseTime) {
    setAttackTime(attackTime);
    setDecayTime(decayTime);
    // Renews the decay rate, which the line above derived from the old level.
    setSustainLevel(sustainLevel);
    setReleaseTime(releaseTime);
}

double ADSR::getDecayDuration() const {
    return stage_duration(1.0 - sustainLevel_, decayRate_, decayTime_);
}

double ADSR::getReleaseDuration() const {
    return stage_duration(sustainLevel_, releaseRate_, releaseTime_);
}

}  // namespace murvo::zil
