// A delay of a whole number of samples.
#pragma once

#include "toolkit/delays/delay_ring.h"
#include "toolkit/zil.h"

namespace murvo::zil {

class Delay final : public DelayRing {
public:
    Delay() : Delay(0, kDefaultMaxDelay) {}
    Delay(long delay, long maxDelay) : DelayRing("Delay", maxDelay) { setDelay(delay); }

    double tick(double sample) {
        write(sample);
        lastOutput_ = inputs_[readIndex_];
        readIndex_ = after(readIndex_);
        return lastOutput_;
    }

    double nextOut() const { return inputs_[readIndex_]; }

    /// Rebuilds the line, silent. False, and nothing changes, when no line can be that long.
    bool set(long delay, long maxDelay) {
        if (!resize("Delay", maxDelay)) return false;
        setDelay(delay);
        return true;
    }

    /// A delay that the line cannot give is reported, and the nearest one is used.
    void setDelay(long delay) {
        if (delay > getMaxDelay()) {
            warn("Delay: setDelay(%ld) too big!", delay);
            delay = getMaxDelay();
        } else if (delay < 0) {
            warn("Delay: setDelay(%ld) less than zero!", delay);
            delay = 0;
        }
        delay_ = delay;
        readFrom(writeIndex_ - delay_);
    }
};

}  // namespace murvo::zil
