// A fractional delay by linear interpolation. Its delay may change on every sample.
#pragma once

#include "toolkit/delays/delay_ring.h"
#include "toolkit/zil.h"

namespace murvo::zil {

class DelayL final : public DelayRing {
public:
    DelayL() : DelayL(0.0, kDefaultMaxDelay) {}
    DelayL(double delay, long maxDelay) : DelayRing("DelayL", maxDelay) { setDelay(delay); }

    double tick(double sample) {
        write(sample);
        lastOutput_ = outputPending_ ? interpolate() : pendingOutput_;
        outputPending_ = true;
        readIndex_ = after(readIndex_);
        return lastOutput_;
    }

    /// Settles what the next tick will return.
    double nextOut() {
        if (outputPending_) pendingOutput_ = interpolate();
        outputPending_ = false;
        return pendingOutput_;
    }

    /// Rebuilds the line, silent. False, and nothing changes, when no line can be that long.
    bool set(double delay, long maxDelay) {
        if (!resize("DelayL", maxDelay)) return false;
        setDelay(delay);
        outputPending_ = true;
        return true;
    }

    /// A delay that the line cannot give is reported, and the nearest one is used. NaN changes nothing.
    void setDelay(double delay) {
        if (setDelayQuietly(delay) || std::isnan(delay)) return;
        warn("DelayL: setDelay(%g) %s!", delay, delay < 0 ? "less than zero" : "too big");
    }

    /// The same without the message, for use on every sample. Returns whether the delay was in range.
    bool setDelayQuietly(double delay) {
        const double longest = getMaxDelay();
        const bool inRange = delay >= 0 && delay <= longest;
        if (!inRange) [[unlikely]] {
            if (std::isnan(delay)) return false;
            delay = delay < 0 ? 0.0 : longest;
        }
        delay_ = delay;
        fraction_ = readFrom(writeIndex_ - delay);
        return inRange;
    }

private:
    double interpolate() const {
        return inputs_[readIndex_] * (1.0 - fraction_) + inputs_[after(readIndex_)] * fraction_;
    }

    double fraction_ = 0.0;
    double pendingOutput_ = 0.0;
    bool outputPending_ = true;  ///< the next output is still to be computed
};

}  // namespace murvo::zil
