// How instruments take their parameters. A bad one is never refused: the instrument prints a line and goes
// on with a corrected value. NaN always counts as too low.
#pragma once

#include "base/numeric.h"
#include "toolkit/zil.h"

namespace murvo::zil {

/// Where most instruments start, and what they play in place of a frequency that is none.
inline constexpr double kDefaultFrequency = 220.0;

/// Limits a value to 0..1, with one of two lines when it lies outside.
inline double within_unit(double value, const char* tooLow, const char* tooHigh) {
    if (value >= 0 && value <= 1) return value;
    warn("%s", value > 1 ? tooHigh : tooLow);
    return limit(value, 0.0, 1.0);
}

/// The value when it is above 0; else `substitute`, with a line.
inline double positive_or(double substitute, double value, const char* complaint) {
    if (value > 0) return value;
    warn("%s", complaint);
    return substitute;
}

/// The frequency that an instrument plays when `setFrequency` asks for this one.
inline double playable_frequency(const char* instrument, double frequency) {
    if (frequency > 0) return frequency;
    warn("%s: setFrequency parameter is less than or equal to zero!", instrument);
    return kDefaultFrequency;
}

/// Whether `index` names one of `count` modes or operators. When not, the operation says so and does nothing.
inline bool valid_index(int index, size_t count, const char* who, const char* operation, const char* name) {
    if (index >= 0 && static_cast<size_t>(index) < count) return true;
    warn("%s: %s %s parameter is %s!", who, operation, name,
         index < 0 ? "less than zero" : "greater than the number of operators");
    return false;
}

/// The samples that a delay line must hold for one period of the lowest note.
inline long longest_period(double lowestFrequency) {
    return saturate(Zil::srate / lowestFrequency + 1);
}

/// Keeps the delay of a tuned loop above 0 and within its line.
inline double playable_delay(double delay, double longest) {
    return delay > 0 ? std::fmin(delay, longest) : 0.3;
}

/// The factor by which a note-off damps a loop. An amplitude so far out of range that the note would grow
/// without end, such as a raw MIDI velocity, gives `fullRelease` instead.
inline double damping_or(double fullRelease, double factor) {
    return std::fabs(factor) <= 1 ? factor : fullRelease;
}

/// A parameter that a controller moves along a straight line, from `start` at 0 to `start + span` at 1.
/// Scripts read the controller's position back.
class Dial {
public:
    struct Range {
        double start = 0.0;
        double span = 1.0;
    };

    constexpr Dial(double value, Range range)
        : range_(range), value_(value), position_((value - range.start) / range.span) {}

    /// Returns the new value.
    double turnTo(double position) {
        position_ = position;
        return value_ = range_.start + range_.span * position;
    }
    /// Sets the parameter behind the controller's back: the position stays.
    void overrule(double value) { value_ = value; }

    double value() const { return value_; }
    double position() const { return position_; }

private:
    Range range_;
    double value_;
    double position_;
};

}  // namespace murvo::zil
