// A linear ramp that stops exactly on its target.
//
// Time governs it: every new ramp lasts `getTime()` seconds whatever the distance, and a rate holds only
// for the ramp under way. A rate is a change of value per sample.
#pragma once

#include <cfloat>

#include "toolkit/zil.h"

namespace murvo::zil {

class Envelope {
public:
    virtual ~Envelope() = default;

    virtual double tick() {
        if (state_ == kAtRest) return value_;
        if (target_ > value_ ? riseTo(target_, rate_) : fallTo(target_, rate_)) state_ = kAtRest;
        return value_;
    }

    /// Ramps to the last target that was set, at first 1.
    virtual void keyOn() { rampTo(keyOnTarget_); }
    virtual void keyOff() { rampTo(0.0); }
    virtual void setTarget(double target) { rampTo(keyOnTarget_ = target); }
    /// Jumps to the value and rests there.
    virtual void setValue(double value);

    void setTime(double seconds);
    void setRate(double rate);

    /// 0 at rest, 1 while ramping.
    int getState() const { return state_; }
    double getTarget() const { return target_; }
    double getTime() const { return time_; }
    double getRate() const { return rate_; }
    double lastOut() const { return value_; }

protected:
    /// The rate that arrives in one sample.
    static constexpr double kAtOnce = FLT_MAX;

    /// The magnitude of a setting, with the line of the class `who` when it was negative.
    static double corrected(double setting, const char* who, const char* what);

    // One step; true on arrival. A NaN arrives too, so that it cannot outlast the ramp that met it.
    bool riseTo(double level, double step) { return arrive(!((value_ += step) < level), level); }
    bool fallTo(double level, double step) { return arrive(!((value_ -= step) > level), level); }

    double value_ = 0.0;
    double target_ = 0.0;
    double rate_ = 0.001;
    int state_ = 0;

private:
    enum { kAtRest, kRamping };

    bool arrive(bool arrived, double level) {
        if (arrived) value_ = level;
        return arrived;
    }
    void rampTo(double target);

    double keyOnTarget_ = 1.0;
    double time_ = 1.0 / (rate_ * Zil::srate);
};

}  // namespace murvo::zil
