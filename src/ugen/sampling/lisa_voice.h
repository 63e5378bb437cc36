// One play head of the live sampler. Positions and lengths are in samples.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "base/numeric.h"

namespace murvo {

class LiSaVoice {
public:
    /// A voice without a recording. Every control reads 0.
    LiSaVoice() = default;
    /// A voice that loops over `recording`, which is followed by one guard sample.
    explicit LiSaVoice(std::span<const float> recording);

    /// The next sample of free playback. The voice may stop.
    double tick() {
        if (looping_) {
            keepInLoop();
        } else if (!(position_ >= 0 && position_ < length_)) {
            playing_ = false;
            return 0;
        }
        const double sample = read(position_, looping_);
        position_ += rate_;
        return sample * fade() * gain_;
    }

    /// What the voice would play at a position within its loop; it does not move.
    double value(double position) const {
        return samples_ ? read(limit(position, loop_start_, soundingEnd()), true) * gain_ : 0;
    }
    /// The same at a fraction of the way through the loop.
    double valueAtPhase(double phase) const {
        return value(loop_start_ + (soundingEnd() - loop_start_) * phase);
    }

    /// Starts or stops at once, and cancels a fade.
    void play(bool on) {
        playing_ = on;
        ramp_ = Ramp::kNone;
    }
    bool playing() const { return playing_; }
    /// Starts the voice and fades it in, from the level that a fade-out has reached.
    void rampUp(double length);
    /// Fades the voice out, from the level that a fade-in has reached, and then stops it.
    void rampDown(double length);

    void setRate(double rate) { rate_ = rate; }
    double rate() const { return rate_; }
    void setPlayPos(double position) { position_ = position; }
    double playPos() const { return position_; }
    void setLoopStart(double position) { loop_start_ = std::max(saturate(position), 0); }
    double loopStart() const { return loop_start_; }
    /// The end is not part of the loop.
    void setLoopEnd(double position) { loop_end_ = std::min(saturate(position), length_ - 1); }
    double loopEnd() const { return loop_end_; }
    void setLoop(int flag) { looping_ = flag; }
    int loop() const { return looping_; }
    /// When set, the voice turns round at the ends of its loop.
    void setBi(int flag) { bidirectional_ = flag; }
    int bi() const { return bidirectional_; }
    void setGain(double gain) { gain_ = gain; }
    double gain() const { return gain_; }

private:
    enum class Ramp { kNone, kUp, kDown };

    struct Fade {
        double length = 0;
        double step = 1;  ///< Gain per sample.
    };

    /// A loop that ends before it starts stands still at its start.
    int soundingEnd() const { return std::max(loop_start_, loop_end_); }

    void keepInLoop() {
        if (position_ >= loop_start_ && position_ < loop_end_) [[likely]] {
            return;
        }
        if (bidirectional_) {
            position_ -= rate_;
            rate_ = -rate_;
        }
        position_ = loop_start_ + wrap(position_ - loop_start_, soundingEnd() - loop_start_);
    }

    /// A loop may have been set to start beyond the recording; there it reads the guard.
    double read(double position, bool in_loop) const {
        const auto at = [this](int64_t i) -> double { return samples_[std::min<int64_t>(i, length_)]; };
        const auto here = static_cast<int64_t>(position);
        const int64_t next = in_loop && here + 1 == loop_end_ ? loop_start_ : here + 1;
        return at(here) + (at(next) - at(here)) * (position - here);
    }

    /// The gain of the fade for this sample.
    double fade() {
        if (ramp_ == Ramp::kNone) [[likely]] {
            return 1;
        }
        const bool up = ramp_ == Ramp::kUp;
        const double gain = up ? ramp_pos_ * up_.step : (down_.length - ramp_pos_) * down_.step;
        if (++ramp_pos_ >= (up ? up_ : down_).length) play(up);
        return gain;
    }

    void startFade(Ramp ramp, Fade& fade, const Fade& opposite, double length);

    const float* samples_ = nullptr;
    int length_ = 0;

    double position_ = 0;
    double rate_ = 0;
    double gain_ = 0;
    int loop_start_ = 0;
    int loop_end_ = 0;
    int looping_ = 0;
    int bidirectional_ = 0;
    bool playing_ = false;

    Ramp ramp_ = Ramp::kNone;
    double ramp_pos_ = 0;
    Fade up_, down_;
};

}  // namespace murvo
