// A drawbar organ: all four operators are heard. The two controls are the levels of the upper two.
#pragma once

#include "toolkit/instruments/fm/fm.h"

namespace murvo::zil {

class BeeThree final : public FM {
public:
    BeeThree() : FM(kPatch) {}

    double tick() override {
        if (modulationDepth_ > 0) bendPitches(0.1);
        double sum = tickWithFeedback(2.0 * control1_);
        sum += 2.0 * control2_ * operators_[2].tick();
        sum += operators_[1].tick();
        sum += operators_[0].tick();
        return lastOutput_ = sum * 0.125;
    }

private:
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{0.999, 95, 0.005, 0.003, 1.0, 0.01},
                      {1.997, 95, 0.005, 0.003, 1.0, 0.01},
                      {3.006, 99, 0.005, 0.003, 1.0, 0.01},
                      {6.009, 95, 0.005, 0.001, 0.4, 0.03}},
        .feedbackGain = 0.1,
    };
};

}  // namespace murvo::zil
