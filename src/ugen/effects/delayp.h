// A delay whose time can glide, bending the pitch as a moving source does.
#pragma once

#include <string_view>

#include "ugen/sample_memory.h"

namespace murvo {

/// The read head runs steadily round the line. The write head runs `delay` ahead of it, and adds the input,
/// interpolated, to every slot that it passes. Times and durations are in samples.
class DelayP {
public:
    DelayP();

    float tick(float in, double now) {
        if (!buffer_) return 0;
        const double delay = delayAt(now);
        if (delay == last_delay_) [[likely]] {
            writeSteadily(in);
        } else {
            writeGliding(in, delay);
        }
        last_input_ = in;

        const float out = buffer_[read_pos_];
        buffer_[read_pos_] = 0;
        if (++read_pos_ == length_) read_pos_ = 0;
        return out;
    }

    /// Starts a glide. Returns the delay still in effect, or 0 when the line is too short for the new one.
    double setDelay(double delay, double now);
    double delay() const { return last_delay_; }
    /// How long a glide takes.
    void setWindow(double window) {
        if (window >= 0) window_ = window;
    }
    double window() const { return window_; }
    /// Replaces the line by a silent one of this length, unless that is more than a script may take.
    void setMax(double length);
    double max() const { return length_; }

    bool pmsg(std::string_view) const { return true; }

private:
    double delayAt(double now) const {
        if (now >= ramp_end_ || window_ == 0) return delay_target_;
        return delay_start_ + (delay_target_ - delay_start_) * ((now - ramp_end_) / window_ + 1);
    }

    /// At a constant delay the write head passes exactly one slot.
    void writeSteadily(float in) {
        const int slot = read_pos_ + lead_;
        buffer_[slot < length_ ? slot : slot - length_] +=
            static_cast<float>(last_input_ + (1 - lead_fraction_) * (in - last_input_));
    }

    void writeGliding(float in, double delay);
    void placeWriteHead(double delay);

    SampleMemory buffer_;
    int length_ = 0;
    int read_pos_ = 0;
    float last_input_ = 0;

    double last_delay_ = 0;
    int lead_ = 0;              ///< The whole samples of `last_delay_`, folded into the line.
    double lead_fraction_ = 0;  ///< The rest of it.

    double delay_start_ = 0;
    double delay_target_ = 0;
    double ramp_end_ = 0;
    double window_ = 1;
};

}  // namespace murvo
