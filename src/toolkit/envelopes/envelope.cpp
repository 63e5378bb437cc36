/*
 * Keeps `rate_` and `time_` in step: whichever is set, the other follows from the distance still
 * to go.
 */
#include "toolkit/envelopes/envelope.h"

#include "base/murvo_errmsg.h"

namespace murvo::zil {

void Envelope::setValue(double value) {
    value_ = target_ = value;
    state_ = kAtRest;
}

void Envelope::setTime(double seconds) {
    time_ = corrected(seconds, "Envelope", "times");
    rate_ = time_ == 0 ? kAtOnce : std::fabs(target_ - value_) / (time_ * Zil::srate);
}

void Envelope::setRate(double rate) {
    rate_ = corrected(rate, "Envelope", "rates");
    // No distance at no speed says nothing about the time.
    const double time = std::fabs(target_ - value_) / (rate_ * Zil::srate);
    if (!std::isnan(time)) time_ = time;
}

double Envelope::corrected(double setting, const char* who, const char* what) {
    if (setting < 0) print_out("[murvo](via %s): negative %s not allowed ... correcting!\n", who, what);
    return std::fabs(setting);
}

void Envelope::rampTo(double target) {
    target_ = target;
    if (value_ != target) state_ = kRamping;
    // Needs the new `target_`, from which it measures the distance. From 0 to 1 in 0.01 s at 44100
    // Hz, the rate becomes 1 / 441.
    setTime(time_);
}

}  // namespace murvo::zil
