// A percussive flute. The first control is the depth of the modulation, the second fades between its sources.
//
//     3 (feedback) --> 2 --+
//                          +--> 0 --> out
//                      1 --+
#pragma once

#include "toolkit/instruments/fm/fm.h"
#include "toolkit/instruments/parameters.h"

namespace murvo::zil {

class PercFlut final : public FM {
public:
    PercFlut() : FM(kPatch) { setFrequency(kDefaultFrequency); }

    double tick() override {
        bendPitches(0.2);
        const double stacked = operators_[2].tick(tickWithFeedback());
        const double modulation = crossfade(stacked, operators_[1].tick()) * control1_;
        return lastOutput_ = operators_[0].tick(modulation) * 0.5;
    }

    void noteOn(double frequency, double amplitude) override { FM::noteOn(frequency, 0.5 * amplitude); }

private:
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{1.5, 99, 0.05, 0.05, sustainLevelTable[14], 0.05},
                      {2.985, 71, 0.02, 0.5, sustainLevelTable[13], 0.5},
                      {3.00495, 93, 0.02, 0.3, sustainLevelTable[11], 0.05},
                      {5.982, 85, 0.02, 0.05, sustainLevelTable[13], 0.01}},
        .feedbackGain = 0.0,
        .modulationDepth = 0.005,
    };
};

}  // namespace murvo::zil
