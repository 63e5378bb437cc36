// A tubular bell.
#pragma once

#include "toolkit/instruments/fm/two_pairs.h"
#include "toolkit/instruments/parameters.h"

namespace murvo::zil {

// Gives the inherited two-pair wiring a patch and a starting pitch; `TwoPairs::tick` makes the
// sound.
class TubeBell final : public TwoPairs {
public:
    TubeBell() : TwoPairs(kPatch) { setFrequency(kDefaultFrequency); }

private:
    // Operators 0 and 2 are heard, detuned to beat: at 220 Hz they run at 218.9 and 221.1, 2.2 Hz
    // apart.
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{0.995, 94, 0.005, 4.0, 0.0, 0.04},
                      {1.40693, 76, 0.005, 4.0, 0.0, 0.04},
                      {1.005, 99, 0.001, 2.0, 0.0, 0.04},
                      {1.414, 71, 0.004, 4.0, 0.0, 0.04}},
        .feedbackGain = 0.5,
        .modulationSpeed = 2.0,
    };
};

}  // namespace murvo::zil
