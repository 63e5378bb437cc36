// Plays a table or a file round and round, always interpolating: the toolkit's oscillator.
#pragma once

#include "base/numeric.h"
#include "toolkit/files/wv_in.h"

namespace murvo::zil {

class WaveLoop final : public WvIn {
public:
    WaveLoop() = default;
    /// Normalised, and with the built-in tables allowed.
    explicit WaveLoop(const std::string& path, bool raw = false) { openFile(path, raw, true, true); }

    /// A sine from -1 to 1.
    static WaveLoop sine(double hz) {
        WaveLoop loop("special:sinewave");
        loop.setFrequency(hz);
        return loop;
    }

    /// A loop never finishes. With nothing loaded it gives 0.
    double tick() override {
        position_ = wrap(position_, fileFrames_);
        produceFrame(phaseOffset_ == 0 ? position_ : wrap(position_ + phaseOffset_, fileFrames_), true);
        position_ += step_;
        return lastOut();
    }

    /// One pass through the data that is loaded now for each period.
    void setFrequency(double hz) {
        frequency_ = hz;
        step_ = stepFor(hz);
    }
    double getFrequency() const { return frequency_; }

    // For retuning on every sample: work the step out once, then scale it.
    double stepFor(double hz) const { return fileFrames_ * hz / Zil::srate; }
    void setStep(double frames) { step_ = frames; }

    void addTime(double frames) override { position_ = wrap(position_ + frames, fileFrames_); }
    /// Moves on by a fraction of a period.
    void addPhase(double fraction) { addTime(fileFrames_ * fraction); }
    double getPhase() const { return isLoaded() ? position_ / fileFrames_ : 0.0; }

    /// Reads ahead of the position by a fraction of a period, in place of any earlier offset.
    void addPhaseOffset(double fraction) { phaseOffset_ = fileFrames_ * fraction; }
    /// In frames.
    double getPhaseOffset() const { return phaseOffset_; }

private:
    bool loops() const override { return true; }

    double phaseOffset_ = 0.0;
    double frequency_ = 0.0;
};

}  // namespace murvo::zil
