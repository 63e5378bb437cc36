#include "ugen/sampling/sndbuf.h"

namespace murvo {

void SndBuf::read(const std::string& path) {
    sound_ = {};  // So that two long sounds are never held at once.
    sound_ = Sound(path, chunk_frames_);
    if (sound_) {
        sampleratio_ = sound_.sampleRate() / g_srate;
        setRate(rate_factor_);
    }
    chan_ = 0;
    place(0);
}

float SndBuf::valueAt(int index) {
    if (!sound_ || index < 0 || index > sound_.frames()) return 0;
    return sound_.at(index / sound_.channels(), index % sound_.channels());
}

float SndBuf::sincInterpolate(int frame) {
    // The kernel is centred on the whole frame, so its weights depend on the rate alone.
    if (sinc_rate_ != rate_) {
        sinc_rate_ = rate_;
        for (int i = 0; i < kSincWidth; ++i) sinc_weights_[i] = sndbuf_sinc(i / rate_) / rate_;
    }
    double sum = sinc_weights_[0] * neighbour(frame);
    for (int i = 1; i < kSincWidth; ++i) {
        sum += sinc_weights_[i] * (double{neighbour(frame - i)} + neighbour(frame + i));
    }
    return sum;
}

}  // namespace murvo
