// The periodic oscillators: one phase, counted in cycles, and the waveforms that are read from it.
//
// Each has two ticks. `tick()` runs freely; `tick(in)` is for an oscillator with a source, whose signal
// drives what `sync` selects.
#pragma once

#include <cmath>
#include <string_view>

#include "base/numeric.h"
#include "base/sample_rate.h"
#include "ugen/oscillators/sine.h"

namespace murvo {

/// The phase that all oscillators share. By itself it is a ramp from 0 to 1.
class Osc {
public:
    /// What the input drives.
    enum Sync : int { kFrequency, kPhase, kFrequencyOffset };

    Osc() { setFreq(220); }

    double tick() { return step(); }
    double tick(float in) {
        if (sync_ == kPhase) return phase_ = in > 1 || in < 0 ? in - std::floor(double{in}) : in;
        increment_ = wrap(follow(in), 1);
        return step();
    }

    void setFreq(double hz);
    double freq() const { return freq_; }
    /// Returns its argument. A period of 0 stops the oscillator.
    double setPeriod(double samples);
    double period() const { return freq_ != 0 ? 1 / freq_ * srate_ : 0; }
    void setPhase(double cycles) { phase_ = cycles - std::floor(cycles); }
    double phase() const { return phase_; }
    void setSync(int mode);
    int sync() const { return sync_; }

    bool pmsg(std::string_view message) const;

protected:
    /// The phase of this sample; moves on to the next. A phase of exactly 1 is kept.
    double step() {
        const double now = phase_;
        phase_ += increment_;
        if (phase_ > 1) [[unlikely]] {
            phase_ -= 1;
        } else if (phase_ < 0) [[unlikely]] {
            phase_ += 1;
        }
        return now;
    }

    /// The same under the control of the input. A phase that comes from the input is not reduced.
    double step(float in) {
        if (sync_ == kPhase) return phase_ = in;
        increment_ = below_one_cycle(follow(in));
        return step();
    }

private:
    /// The increment that the input asks for.
    double follow(double in) { return (sync_ == kFrequency ? freq_ = in : in + freq_) / srate_; }

    /// Drops whole cycles from an increment. A small negative one stays, and runs the waveform backwards.
    static double below_one_cycle(double increment) {
        return std::fabs(increment) < 1 ? increment : wrap(increment, 1);
    }

    double increment_ = 0;  ///< Cycles per sample.
    double freq_ = 0;
    Sync sync_ = kFrequency;
    double srate_ = g_srate;
    double phase_ = 0;
};

class SinOsc : public Osc {
public:
    double tick() { return sine_of_cycles(step()); }
    double tick(float in) { return sine_of_cycles(step(in)); }
};

/// A triangle that rises for `width` of the cycle and falls for the rest.
class TriOsc : public Osc {
public:
    double tick() { return shape(step()); }
    double tick(float in) { return shape(step(in)); }

    void setWidth(double width) { width_ = limit(width, 0, 1); }
    double width() const { return width_; }

private:
    double shape(double phase) const {
        // A quarter of a cycle ahead, the even triangle starts at 0 like a sine.
        double p = phase + 0.25;
        if (p > 1) p -= 1;
        if (width_ > p) return width_ == 0 ? 1 : 2 * p / width_ - 1;
        return width_ == 1 ? 0 : 1 - 2 * (p - width_) / (1 - width_);
    }

    double width_ = 0.5;
};

/// A triangle that only rises (width 1) or only falls (width 0).
class SawOsc : public TriOsc {
public:
    SawOsc() { setWidth(1); }

    void setWidth(double width) { TriOsc::setWidth(width < 0.5 ? 0 : 1); }
};

/// High for `width` of the cycle, low for the rest.
class PulseOsc : public Osc {
public:
    float tick() { return shape(step()); }
    float tick(float in) { return shape(step(in)); }

    void setWidth(double width) { width_ = limit(width, 0, 1); }
    double width() const { return width_; }

private:
    float shape(double phase) const { return width_ > phase ? 1.0f : -1.0f; }

    double width_ = 0.5;
};

class SqrOsc : public PulseOsc {
public:
    /// Makes the wave square again, should its width have been set, and returns that width.
    double resetWidth() {
        setWidth(0.5);
        return width();
    }
};

}  // namespace murvo
