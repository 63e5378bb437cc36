#include "ugen/effects/delayp.h"

#include <algorithm>
#include <cmath>

#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "base/sample_rate.h"
#include "vm/murvo_oo.h"

namespace murvo {

namespace {

constexpr double kDefaultSeconds = 2;
/// Fifty minutes at 44100 Hz. The heads come to touch all of the line, however short the delay.
constexpr size_t kMaxLength = kMaxAllocationBytes / sizeof(float);
/// A write head that would pass this many slots in one sample jumps instead, and writes nothing.
constexpr double kJump = 25;
/// Each slot per sample beyond the first about halves the level.
constexpr double kSpeedDamping = 0.69;

}  // namespace

DelayP::DelayP() {
    setMax(kDefaultSeconds * g_srate);
}

double DelayP::setDelay(double delay, double now) {
    if (delay == delay_target_) return last_delay_;
    if (delay > length_) {
        print_err("[murvo](via delayp): delay time %f over max!  set max first!\n", delay);
        return 0;
    }
    delay_target_ = delay;
    delay_start_ = last_delay_;
    ramp_end_ = now + window_;
    return last_delay_;
}

void DelayP::setMax(double length) {
    if (!(length > 1 && length <= kMaxLength) || std::trunc(length) == length_) return;
    const double rounded = std::trunc(length + 0.5);
    SampleMemory line = allocate_samples(rounded);
    if (!line) return;
    buffer_ = std::move(line);
    length_ = static_cast<int>(rounded);
    read_pos_ %= length_;
    placeWriteHead(last_delay_);
}

void DelayP::writeGliding(float in, double delay) {
    const double span = delay - last_delay_ + 1;
    if (const double speed = std::fabs(span); speed < kJump) {
        const double gain = speed <= 1 ? 1 : std::exp(-kSpeedDamping * (speed - 1));
        const float change = in - last_input_;

        // Slots are counted from the one that the head had last reached.
        const double origin = read_pos_ - 1 + lead_;
        const int reached = static_cast<int>(std::floor(delay) - std::floor(last_delay_)) + 1;
        for (int i = std::min(reached, 0) + 1; i <= std::max(reached, 0); ++i) {
            const float value = last_input_ + (i - lead_fraction_) * change / span;
            buffer_[static_cast<int>(wrap(origin + i, length_))] += value * gain;
        }
    }
    placeWriteHead(delay);
}

void DelayP::placeWriteHead(double delay) {
    const double whole = std::floor(delay);
    last_delay_ = delay;
    lead_ = static_cast<int>(wrap(whole, length_));
    lead_fraction_ = delay - whole;
}

}  // namespace murvo
