// The pitch wobble of a voice: a sine vibrato plus a slow random drift.
#pragma once

#include "toolkit/files/wave_loop.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Each tick adds a sine, scaled by vibratoGain_, to noise that holds one value for 330 samples and
// then passes through smoother_. The vibrato gain is kept here, while the random gain lives in
// smoother_ itself.
class Modulate final {
public:
    Modulate() { setRandomGain(0.05); }

    double tick() {
        const double vibrato = vibratoGain_ * sineWave_.tick();
        return lastOutput_ = vibrato + smoother_.tick(stepNoise_.tick());
    }

    // Clears only the remembered output. The phase of the sine, the held noise value and the state
    // of smoother_ all carry on.
    void reset() { lastOutput_ = 0.0; }
    double lastOut() const { return lastOutput_; }

    void setVibratoRate(double hz) { sineWave_.setFrequency(hz); }
    void setVibratoGain(double gain) { vibratoGain_ = gain; }
    void setRandomGain(double gain) { smoother_.setGain(gain); }
    double getVibratoRate() const { return sineWave_.getFrequency(); }
    double getVibratoGain() const { return vibratoGain_; }
    double getRandomGain() const { return smoother_.getGain(); }

private:
    WaveLoop sineWave_ = WaveLoop::sine(6.0);
    SubNoise stepNoise_{330};
    OnePole smoother_{0.999};
    double vibratoGain_ = 0.04;
    double lastOutput_ = 0.0;
};

}  // namespace murvo::zil
