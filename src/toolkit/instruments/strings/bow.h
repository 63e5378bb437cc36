// A bow: its speed follows an envelope, and it drags what it touches for as long as it sticks.
#pragma once

#include "toolkit/envelopes/adsr.h"
#include "toolkit/sources/excitation_tables.h"

namespace murvo::zil {

class Bow {
public:
    Bow() {
        bowTable_.setSlope(3.0);
        envelope_.setAllTimes(0.02, 0.005, 0.9, 0.01);
    }

    /// The bow's velocity on the next sample.
    double tick() { return peakVelocity_ * envelope_.tick(); }
    /// The velocity that the bow passes on when it is this much faster than what it touches.
    double drag(double velocityDiff) { return velocityDiff * bowTable_.tick(velocityDiff); }

    // The envelope keeps its own attack and release. A rate is only reported when it is negative.
    void start(double peakVelocity, double rate) {
        envelope_.setRate(rate);
        envelope_.keyOn();
        peakVelocity_ = peakVelocity;
    }

    void stop(double rate) {
        envelope_.setRate(rate);
        envelope_.keyOff();
    }

    void setPeakVelocity(double velocity) { peakVelocity_ = velocity; }
    /// Moves the envelope to a level from 0 to 1.
    void setLevel(double level) { envelope_.setTarget(level); }
    /// The steeper the friction curve, the lighter the bow.
    void setSlope(double slope) { bowTable_.setSlope(slope); }

private:
    BowTabl bowTable_;
    ADSR envelope_;
    double peakVelocity_ = 0.0;
};

}  // namespace murvo::zil
