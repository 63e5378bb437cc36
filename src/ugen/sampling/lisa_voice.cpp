/*
 * Sets up a voice over a recording and starts its fades, which `fade` then advances sample by
 * sample.
 */
#include "ugen/sampling/lisa_voice.h"

namespace murvo {

LiSaVoice::LiSaVoice(std::span<const float> recording)
    : samples_(recording.data()),
      length_(recording.size()),
      rate_(1),
      gain_(1),
      loop_end_(length_ - 1),
      looping_(1) {}

void LiSaVoice::rampUp(double length) {
    playing_ = true;
    startFade(Ramp::kUp, up_, down_, length);
}

void LiSaVoice::rampDown(double length) {
    startFade(Ramp::kDown, down_, up_, length);
}

void LiSaVoice::startFade(Ramp ramp, Fade& fade, const Fade& opposite, double length) {
    fade = length > 0 ? Fade{length, 1 / length} : Fade{1, fade.step};
    const bool turns_round = ramp_ != Ramp::kNone && ramp_ != ramp;
    // Keeps the level when a fade is reversed: 25 samples into a rise of 100, a fall of 200 starts
    // at 150, where its gain is also 0.25.
    ramp_pos_ = turns_round ? (1 - ramp_pos_ / opposite.length) * fade.length : 0;
    ramp_ = ramp;
}

}  // namespace murvo
