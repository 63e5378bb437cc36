#include "ugen/oscillators/oscillators.h"

#include "base/murvo_errmsg.h"
#include "base/util_string.h"

namespace murvo {

void Osc::setFreq(double hz) {
    freq_ = hz;
    increment_ = below_one_cycle(hz / srate_);
}

double Osc::setPeriod(double samples) {
    setFreq(samples != 0 ? 1 / (samples / srate_) : 0);
    return samples;
}

void Osc::setSync(int mode) {
    const Sync before = sync_;
    sync_ = mode == kPhase || mode == kFrequencyOffset ? static_cast<Sync>(mode) : kFrequency;

    // Phase sync leaves the phase on the sample just played, which is not to be played twice.
    if (sync_ == kFrequency && before != kFrequency) {
        phase_ += increment_;
        if (phase_ > 1) phase_ -= 1;
    }
}

bool Osc::pmsg(std::string_view message) const {
    if (message != "print") return false;
    print_out("SinOsc: (freq=%f)", printable(freq_));
    return true;
}

}  // namespace murvo
