/*
 * Records the input into a buffer and sums the voices that read from it. `setDuration` has to come
 * first, since it makes the buffer and points the voices at it. A tick records before it plays, so
 * a voice can already hear the new sample. The list of playing voices is rebuilt only after
 * something may have changed it.
 */
#include "ugen/sampling/lisa.h"

#include <algorithm>
#include <cmath>

#include "base/murvo_errmsg.h"

namespace murvo {

namespace {

constexpr int kDefaultVoices = 10;

}  // namespace

double LiSa::tick(float in) {
    if (!buffer_) return 0;
    if (recording_) write(in);

    const double place = std::fabs(in);
    switch (track_) {
    case kFree: return mix([](LiSaVoice& voice) { return voice.tick(); });
    case kPhase: return mix([place](LiSaVoice& voice) { return voice.valueAtPhase(place); });
    case kPosition: return voices_[0].playing() ? voices_[0].value(place) : 0;
    default: return 0;
    }
}

template <class Play>
double LiSa::mix(Play play) {
    if (!playing_listed_) listPlayingVoices();
    double sum = 0;
    for (int i = 0; i < num_playing_; ++i) {
        LiSaVoice& voice = voices_[playing_[i]];
        sum += play(voice);
        // The list is left alone during the loop and rebuilt on the next tick.
        if (!voice.playing()) playing_listed_ = false;
    }
    return sum;
}

void LiSa::listPlayingVoices() {
    num_playing_ = 0;
    for (int number = 0; number < max_voices_; ++number) {
        if (voices_[number].playing()) playing_[num_playing_++] = number;
    }
    playing_listed_ = true;
}

void LiSa::write(float in) {
    if (rec_pos_ >= loop_end_rec_) {
        if (!loop_rec_) {
            recording_ = 0;
            return;
        }
        rec_pos_ = 0;
    }
    const int position = rec_pos_++;
    // The position has already moved on, so a negative one counts up to the buffer, and one past
    // its end runs on silently to the loop end.
    if (position < 0 || position >= buffer_len_) return;

    float sample = buffer_[position] * feedback_ + in;
    if (position < rec_ramp_len_) {
        sample *= position * rec_ramp_inv_;
    } else if (position > loop_end_rec_ - rec_ramp_len_) {
        // With a loop end of 1000 and a ramp of 100, position 950 is scaled by 0.5. The old sound
        // kept by feedback is scaled as well.
        sample *= (static_cast<double>(loop_end_rec_) - position) * rec_ramp_inv_;
    }
    // Feedback above 1 would end in infinities, which no later take could record over.
    store(position, flush_sample(sample));
}

void LiSa::store(int position, float sample) {
    buffer_[position] = sample;
    silent_from_ = std::max(silent_from_, position + 1);
}

double LiSa::setDuration(double length) {
    if (length > kMaxLength) {
        print_err("buffer size request too large, resizing\n");
        length = kMaxLength;
    }
    *this = LiSa();
    if (!(length >= 1)) return length;

    // The old buffer is already freed here. A length of 100.7 gets 101 samples: 100 to record in
    // and the guard.
    buffer_ = allocate_samples(length + 1);
    if (!buffer_) {
        print_err("LiSaBasic: unable to allocate memory!\n");
        return length;
    }
    buffer_len_ = loop_end_rec_ = static_cast<int>(length);
    loop_rec_ = 1;
    max_voices_ = kDefaultVoices;
    voices_.fill(LiSaVoice(std::span(buffer_.get(), buffer_len_)));
    return length;
}

void LiSa::clear() {
    std::fill_n(buffer_.get(), std::min(silent_from_, buffer_len_), 0.0f);
    silent_from_ = 0;
}

float LiSa::setValueAt(float value, double index) {
    // Truncating first lets -0.5 through as 0. The negated test also refuses an index that is not
    // a number.
    if (const double whole = std::trunc(index); !(whole >= 0 && whole <= buffer_len_)) {
        print_err("LiSa: trying to put sample out of buffer range; ignoring");
    } else if (buffer_) {
        store(static_cast<int>(whole), value);
    }
    return value;
}

double LiSa::valueAt(double index) const {
    if (!(index >= 0 && index <= buffer_len_)) {
        print_err("LiSa: trying to grab sample out of buffer range; ignoring");
        return 0;
    }
    if (!buffer_) return 0;
    const int here = static_cast<int>(index);
    const double sample = buffer_[here];
    // The guard has no partner: whatever stands in sample 1 must not leak into it.
    if (here == buffer_len_) return sample;
    // The last sample leads back to the first: with 100 samples, index 99.25 takes a quarter of
    // sample 0.
    return sample + (buffer_[(here + 1) % buffer_len_] - sample) * (index - here);
}

double LiSa::setRecRamp(double length) {
    // With a length of 0 or less, neither fade in `write` applies; the 1 only avoids a division by
    // 0.
    rec_ramp_inv_ = length > 0 ? 1 / length : 1;
    return rec_ramp_len_ = length;
}

LiSaVoice* LiSa::voice(int number) {
    if (number < 0 || number >= kMaxVoices) return nullptr;
    // The caller may start or stop the voice through the pointer, which the list would not notice.
    playing_listed_ = false;
    return &voices_[number];
}

int LiSa::getVoice() const {
    for (int number = 0; number < max_voices_; ++number) {
        if (!voices_[number].playing()) return number;
    }
    return -1;
}

void LiSa::setMaxVoices(int count) {
    if (count > kMaxVoices) print_err("LiSa: MAXVOICES limited to  %d.\n", kMaxVoices);
    max_voices_ = std::min(count, kMaxVoices);
    playing_listed_ = false;
}

}  // namespace murvo
