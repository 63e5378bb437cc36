// An electric piano with reeds. Its second pair is the knock of the hammer, the same for every note.
#pragma once

#include "toolkit/instruments/fm/two_pairs.h"

namespace murvo::zil {

class Quarfy final : public TwoPairs {
public:
    /// Its value is a factor on the decay times, and has no range.
    static constexpr int kDecayScale = 3;

    /// Notes play the knock more softly than the patch does.
    Quarfy() : TwoPairs(kPatch) { operators_[2].level = 82; }

    void setFrequency(double frequency) override {
        FM::setFrequency(frequency);
        for (int i : {2, 3}) operators_[i].wave.setFrequency(operators_[i].ratio);
    }

    void controlChange(int number, double value) override {
        if (number != kDecayScale) return FM::controlChange(number, value);
        for (int i = 0; const auto& settings : kPatch.operators) {
            operators_[i++].adsr.setAllTimes(settings.attackTime, settings.decayTime * value,
                                             settings.sustainLevel, settings.releaseTime);
        }
    }

private:
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{1.0, 99, 0.001, 1.5, 0.0, 0.04},
                      {4.0, 82, 0.001, 1.5, 0.0, 0.04},
                      {-510.0, 92, 0.001, 0.25, 0.0, 0.04},
                      {-510.0, 68, 0.001, 0.15, 0.0, 0.04}},
        .feedbackGain = 2.0,
        .modulationSpeed = 8.0,
    };
};

}  // namespace murvo::zil
