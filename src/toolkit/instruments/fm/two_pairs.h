// The wiring of the FM pianos and the bell. The first control is the depth of the upper modulation, the
// second fades between the pairs, and the vibrato is a tremolo.
//
//                1 --> 0 --+
//                          +--> out
//     3 (feedback) --> 2 --+
#pragma once

#include "toolkit/instruments/fm/fm.h"

namespace murvo::zil {

class TwoPairs : public FM {
public:
    double tick() final {
        const double upper = operators_[0].tick(operators_[1].tick() * control1_);
        const double lower = operators_[2].tick(tickWithFeedback());
        return lastOutput_ = (1.0 + vibrato_.tick() * modulationDepth_) * crossfade(upper, lower) * 0.5;
    }

protected:
    explicit TwoPairs(const Patch& patch) : FM(patch) {}
};

}  // namespace murvo::zil
