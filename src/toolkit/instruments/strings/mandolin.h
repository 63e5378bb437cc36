// Two strings excited by the impulse response of the body, which sounds the same as strings heard through it.
#pragma once

#include <string>

#include "toolkit/files/wv_in.h"
#include "toolkit/instruments/strings/pluck_two.h"

namespace murvo::zil {

class Mandolin final : public PluckTwo {
public:
    enum Controller { kDetune = 1, kBodySize = 2, kPluckPosition = 4, kDamping = 11, kBodySlot = 128 };

    Mandolin() : Mandolin(20.0) { setFrequency(kDefaultFrequency); }
    explicit Mandolin(double lowestFrequency) : PluckTwo(lowestFrequency) {}

    double tick() override {
        double excitation = 0.0;
        if (!excitationDone_) {
            excitation = body_.tick() * pluckAmplitude_;
            excitation -= combDelay_.tick(excitation);
            excitationDone_ = body_.isFinished();
        }
        // For one period the pick damps what the strings held before.
        double feedback = loopGain_;
        if (dampCount_ >= 0) {
            --dampCount_;
            feedback = 0.7;
        }
        return lastOutput_ =
                   0.3 * (string1_.tick(excitation, feedback) + string2_.tick(excitation, feedback));
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        pluck(amplitude);
    }

    void pluck(double amplitude) {
        body_.reset();
        excitationDone_ = false;
        pluckAmplitude_ = within_unit(amplitude, "Mandolin: pluck amplitude parameter less than zero!",
                                      "Mandolin: pluck amplitude parameter greater than 1.0!");
        combDelay_.setDelay(0.5 * pluckPosition_ * period_);
        dampCount_ = saturate(period_);
    }

    void pluck(double amplitude, double position) {
        pluckPosition_ = within_unit(position, "Mandolin: pluck position parameter less than zero!",
                                     "Mandolin: pluck position parameter greater than 1.0!");
        pluck(amplitude);
    }

    /// The speed of the body's response, in frames for each sample. A new body plays at its file's own rate.
    void setBodySize(double size) {
        bodySize_ = size;
        body_.setRate(size);
    }
    double getBodySize() const { return bodySize_; }

    /// Throws `ZilError`, and keeps the old body, when the file cannot be loaded whole.
    bool setBodyIR(const std::string& path, bool raw) {
        body_.openFile(path, raw);
        return true;
    }
    const std::string& getBodyIR() const { return body_.getPath(); }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Mandolin", value);
        switch (number) {
        case kDetune: return setDetune(1.0 - 0.1 * norm);
        case kBodySize: return setBodySize(2.0 * norm);
        case kPluckPosition: return setPluckPosition(norm);
        case kDamping: return setBaseLoopGain(base_loop_gain(norm));
        case kBodySlot: return;  // All twelve slots hold the one body.
        default: return warnUndefinedControl("Mandolin", number);
        }
    }

private:
    WvIn body_{"special:mand1"};
    int dampCount_ = 0;
    bool excitationDone_ = true;
    double bodySize_ = 1.0;
};

}  // namespace murvo::zil
