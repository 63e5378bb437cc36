// A distorted lead. The first control is the depth of the modulation, the second fades between its sources.
//
//          3 (feedback) --+
//                         +--> 0 --> out
//     2 --> 1 ------------+
#pragma once

#include "toolkit/instruments/fm/fm.h"

namespace murvo::zil {

class HevyMetl final : public FM {
public:
    HevyMetl() : FM(kPatch) {}

    double tick() override {
        bendPitches(0.2);
        const double stacked = operators_[1].tick(operators_[2].tick());
        const double rough = tickWithFeedback(1.0 - 0.5 * control2_);
        const double modulation = (rough + 0.5 * control2_ * stacked) * control1_;
        return lastOutput_ = operators_[0].tick(modulation) * 0.5;
    }

private:
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{1.0, 92, 0.001, 0.001, 1.0, 0.01},
                      {3.996, 76, 0.001, 0.01, 1.0, 0.5},
                      {3.0029999999999997, 91, 0.01, 0.005, 1.0, 0.2},
                      {0.501, 68, 0.03, 0.01, 0.2, 0.2}},
        .feedbackGain = 2.0,
        .modulationSpeed = 5.5,
    };
};

}  // namespace murvo::zil
