// Sinks and sources of interleaved samples.
#pragma once

#include <cstddef>

namespace murvo {

class TickOut {
public:
    virtual ~TickOut() = default;
    virtual bool reset() { return true; }

    virtual bool tick_out(float sample) = 0;
    virtual bool tick_out(float left, float right) = 0;
    virtual bool tick_out(const float* samples, size_t count) = 0;
};

class TickIn {
public:
    virtual ~TickIn() = default;
    virtual bool reset() { return true; }

    virtual bool tick_in(float* sample) = 0;
    virtual bool tick_in(float* left, float* right) = 0;
    virtual bool tick_in(float* samples, size_t count) = 0;

    /// The next sample, or 0 when there is none.
    float tick() {
        float sample;
        return tick_in(&sample) ? sample : 0;
    }
};

}  // namespace murvo
