// A fractional delay by first-order allpass interpolation. It loses no treble, so it suits tuned loops.
#pragma once

#include "toolkit/delays/delay_ring.h"
#include "toolkit/zil.h"

namespace murvo::zil {

class DelayA final : public DelayRing {
public:
    static constexpr double kShortestDelay = 0.5;

    DelayA() : DelayA(kShortestDelay, kDefaultMaxDelay) {}
    DelayA(double delay, long maxDelay) : DelayRing("DelayA", maxDelay) { setDelay(delay); }

    double tick(double sample) {
        write(sample);
        lastOutput_ = outputPending_ ? interpolate() : pendingOutput_;
        outputPending_ = true;
        allpassInput_ = inputs_[readIndex_];
        readIndex_ = after(readIndex_);
        return lastOutput_;
    }

    /// Settles what the next tick will return.
    double nextOut() {
        if (outputPending_) pendingOutput_ = interpolate();
        outputPending_ = false;
        return pendingOutput_;
    }

    void clear() {
        DelayRing::clear();
        allpassInput_ = 0.0;
    }

    /// Rebuilds the line, silent. False, and nothing changes, when no line can be that long.
    bool set(double delay, long maxDelay) {
        if (!resize("DelayA", maxDelay)) return false;
        setDelay(delay);
        allpassInput_ = 0.0;
        outputPending_ = true;
        return true;
    }

    /// A delay that the line cannot give is reported, and the nearest one is used. NaN changes nothing.
    void setDelay(double delay) {
        if (setDelayQuietly(delay) || std::isnan(delay)) return;
        warn("DelayA: setDelay(%g) %s!", delay,
             delay > getMaxDelay() ? "too big" : "less than 0.5 not possible");
    }

    /// The same without the message, for use on every sample. Returns whether the delay was in range.
    bool setDelayQuietly(double delay) {
        if (delay > getMaxDelay()) {
            place(getMaxDelay(), writeIndex_ + 1.0);
        } else if (delay < kShortestDelay) {
            place(kShortestDelay, writeIndex_ + 0.4999999999);
        } else if (!std::isnan(delay)) {
            place(delay, (writeIndex_ - delay) + 1.0);
            return true;
        }
        return false;
    }

private:
    void place(double delay, double position) {
        delay_ = delay;
        // The allpass has its flattest phase delay when it supplies between 0.5 and 1.5 samples.
        double fraction = 1.0 - readFrom(position);
        if (fraction < 0.5) {
            readIndex_ = after(readIndex_);
            fraction += 1.0;
        }
        allpassCoeff_ = (1.0 - fraction) / (fraction + 1.0);
    }

    double interpolate() const {
        return -allpassCoeff_ * lastOutput_ + (allpassCoeff_ * inputs_[readIndex_] + allpassInput_);
    }

    double allpassCoeff_ = 0.0;
    double allpassInput_ = 0.0;
    double pendingOutput_ = 0.0;
    bool outputPending_ = true;  ///< the next output is still to be computed
};

}  // namespace murvo::zil
