// The sound-file player.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/numeric.h"
#include "base/sample_rate.h"
#include "ugen/sampling/sinc.h"
#include "ugen/sampling/sound.h"

namespace murvo {

/// Plays one channel of a sound at any rate, forwards or backwards, once or in a loop.
class SndBuf {
public:
    enum Interpolation : int { kNone, kLinear, kSinc };

    float tick() {
        if (sound_.frames() == 0) return 0;
        const bool silent = (!loop_ && curf_ >= sound_.frames()) || std::isnan(rate_);
        last_ = silent ? 0 : interpolate();
        place(curf_ + rate_);
        return last_;
    }

    /// Replaces the sound and rewinds. Rate, loop, interpolation and chunks stay as they are.
    void read(const std::string& path);

    void setPos(int frame) { place(frame); }
    int pos() const { return static_cast<int>(curf_); }
    /// The position as a fraction of the sound.
    void setPhase(double phase) { place(phase * sound_.frames()); }
    double phase() const { return curf_ / sound_.frames(); }
    void phaseOffset(double phase) { place(curf_ + phase * sound_.frames()); }

    /// 1 is the sound's own speed, whatever its sample rate.
    void setRate(double factor) {
        rate_factor_ = factor;
        rate_ = sampleratio_ * factor;
    }
    double rate() const { return rate_factor_; }
    /// The rate as passes through the sound per second.
    void setFreq(double hz) {
        rate_ = sound_.frames() * hz / g_srate;
        rate_factor_ = rate_ / sampleratio_;
    }
    double freq() const { return g_srate * rate_ / sound_.frames(); }

    void setLoop(int flag) { loop_ = flag; }
    int loop() const { return loop_; }
    /// A mode that is no `Interpolation` holds the output.
    void setInterp(int mode) { interp_ = mode; }
    int interp() const { return interp_; }
    /// Ignores a channel that the sound does not have.
    void setChannel(int channel) {
        if (channel >= 0 && channel < sound_.channels()) chan_ = channel;
    }
    int channel() const { return chan_; }
    /// How many frames at a time the next `read` loads; 0 for all at once.
    void setChunks(int frames) { chunk_frames_ = std::max(frames, 0); }
    int chunks() const { return chunk_frames_; }

    int samples() const { return sound_.frames(); }
    int channels() const { return sound_.channels(); }
    /// One pass at rate 1, in samples of the engine.
    double length() const { return sound_.frames() / sampleratio_; }
    /// `index` counts the interleaved samples of all channels, but only up to the number of frames.
    float valueAt(int index);

private:
    void place(double frame) {
        curf_ = loop_ ? wrap(frame, sound_.frames()) : limit(frame, 0, sound_.frames());
        placed_chan_ = chan_;
    }

    float interpolate() {
        const int frame = static_cast<int>(curf_);
        switch (interp_) {
        case kNone: return sound_.at(frame, placed_chan_);
        case kLinear: {
            const float here = sound_.at(frame, placed_chan_);
            return static_cast<float>(curf_ - frame) * (neighbour(frame + 1) - here) + here;
        }
        // At or below its own speed a sound has nothing to filter out.
        case kSinc: return rate_ > 1 ? sincInterpolate(frame) : sound_.at(frame, chan_);
        default: return last_;
        }
    }

    /// A frame near the position, which may lie beyond either end. A loop runs through the guard frame.
    float neighbour(int frame) {
        const int frames = sound_.frames();
        if (frame < 0) [[unlikely]] {
            frame = loop_ ? static_cast<int>(wrap(frame, frames)) : 0;
        } else if (frame > frames) [[unlikely]] {
            frame = loop_ ? (frame - 1) % frames + 1 : frames;
        }
        return sound_.at(frame, chan_);
    }

    float sincInterpolate(int frame);

    Sound sound_;
    double curf_ = 0;         ///< The position, from 0 to the guard frame.
    double sampleratio_ = 1;  ///< The sound's sample rate over the engine's.
    double rate_factor_ = 1;
    double rate_ = 1;  ///< Frames per sample.
    int interp_ = kLinear;
    int loop_ = 0;
    int chunk_frames_ = 0;
    int chan_ = 0;
    int placed_chan_ = 0;  ///< A change of channel reaches the current frame only when the position moves.
    float last_ = 0;

    std::array<double, kSincWidth> sinc_weights_{};  ///< From the centre outwards.
    double sinc_rate_ = 0;                           ///< The rate that they were computed for.
};

}  // namespace murvo
