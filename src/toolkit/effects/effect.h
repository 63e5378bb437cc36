// The balance of wet and dry that the echo, the chorus and the pitch shifter share.
#pragma once

#include "base/numeric.h"
#include "toolkit/zil.h"

namespace murvo::zil {

class Effect {
public:
    /// The share of the wet signal. One outside 0..1 is reported and limited; NaN is too low.
    void setEffectMix(double mix) {
        effectMix_ = limit(mix, 0.0, 1.0);
        if (effectMix_ == mix) return;
        warn("%s: setEffectMix parameter is %s!", name_, mix > 1 ? "greater than 1.0" : "less than zero");
    }
    double getEffectMix() const { return effectMix_; }
    double lastOut() const { return lastOutput_; }

protected:
    explicit Effect(const char* name) : name_(name) {}

    double mix(double dry, double wet) { return lastOutput_ = effectMix_ * wet + (1.0 - effectMix_) * dry; }

    double lastOutput_ = 0.0;

private:
    double effectMix_ = 0.5;
    const char* name_;
};

}  // namespace murvo::zil
