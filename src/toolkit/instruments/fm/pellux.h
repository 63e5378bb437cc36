// An electric piano with metal tines. It sounds an octave above its note.
#pragma once

#include "toolkit/instruments/fm/two_pairs.h"

namespace murvo::zil {

class Pellux final : public TwoPairs {
public:
    Pellux() : TwoPairs(kPatch) {}

    void setFrequency(double frequency) override {
        FM::setFrequency(2.0 * frequency);
        frequency_ = frequency;
    }

private:
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{1.0, 99, 0.001, 1.5, 0.0, 0.04},
                      {0.5, 90, 0.001, 1.5, 0.0, 0.04},
                      {1.0, 99, 0.001, 1.0, 0.0, 0.04},
                      {15.0, 67, 0.001, 0.25, 0.0, 0.04}},
        .feedbackGain = 1.0,
    };
};

}  // namespace murvo::zil
