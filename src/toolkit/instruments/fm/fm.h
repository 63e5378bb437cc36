// The base of the FM instruments: operators, a vibrato and a feedback path. A subclass sets the operators up
// from a patch and wires them together in its tick.
#pragma once

#include <array>
#include <vector>

#include "toolkit/envelopes/adsr.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/filters/two_zero.h"
#include "toolkit/instrmnt.h"

namespace murvo::zil {

/// Levels in equal steps of decibels, up to 1 in the last place.
template <size_t kSize>
constexpr std::array<double, kSize> level_table(double step) {
    std::array<double, kSize> table;
    double level = 1.0;
    for (size_t i = kSize; i-- > 0; level *= step) table[i] = level;
    return table;
}

class FM : public Instrmnt {
public:
    enum Controller { kModDepth = 1, kControl1 = 2, kControl2 = 4, kModSpeed = 11, kAfterTouch = 128 };

    /// In steps of 0.6 dB.
    static constexpr auto gainTable = level_table<100>(0.933033);
    /// In steps of 3 dB.
    static constexpr auto sustainLevelTable = level_table<16>(0.707101);
    /// In seconds, halving with every two steps.
    static constexpr auto attackTimeTable = [] {
        std::array<double, 32> table{8.498186, 6.009075818786};
        for (size_t i = 2; i < table.size(); ++i) table[i] = table[i - 1] * 0.707101;
        return table;
    }();

    /// No instrument at all, as a script gets it that asks for a plain `FM`: it is silent and ignores its
    /// player.
    FM() = default;
    bool isBare() const { return operators_.empty(); }

    /// Only a bare one comes here. It says so once.
    double tick() override;

    /// The amplitude scales every operator, so a louder note is also brighter.
    void noteOn(double frequency, double amplitude) override;
    void noteOff(double /*amplitude*/) override { keyOff(); }
    void setFrequency(double frequency) override;
    void controlChange(int number, double value) override;
    void keyOn();
    void keyOff();

    /// Takes the path of a raw file or a built-in table for each operator.
    void loadWaves(const char* const* names);
    /// A ratio that is not above 0 is a frequency in Hz, until the next `setFrequency`.
    void setRatio(int waveIndex, double ratio);
    void setGain(int waveIndex, double gain);

    void setModulationSpeed(double hz) { vibrato_.setFrequency(hz); }
    void setModulationDepth(double depth) { modulationDepth_ = depth; }
    double getModulationSpeed() const { return vibrato_.getFrequency(); }
    double getModulationDepth() const { return modulationDepth_; }

    // What the two controls do is up to each instrument. 0.5 is neutral.
    void setControl1(double value) { control1_ = value * 2.0; }
    void setControl2(double value) { control2_ = value * 2.0; }
    double getControl1() const { return control1_ * 0.5; }
    double getControl2() const { return control2_ * 0.5; }

    /// The level that operator 1 is heading for.
    double getAfterTouch() const { return operators_.size() > 1 ? operators_[1].adsr.getTarget() : 0.0; }

protected:
    struct Operator {
        double tick() { return gain * adsr.tick() * wave.tick(); }
        /// With its phase moved by a number of periods, and its level scaled by a weight before the envelope
        /// acts. A weight of 1 changes no bit of the result.
        double tick(double modulation, double weight = 1.0) {
            wave.addPhaseOffset(modulation);
            return gain * weight * adsr.tick() * wave.tick();
        }

        WaveLoop wave;
        ADSR adsr;
        double ratio = 1.0;
        double gain = 1.0;
        double step = 0.0;  ///< of the wave, before any vibrato
        int level = 99;     ///< the place in `gainTable` for a note of full amplitude
    };

    /// Three sine operators, and a fourth with a rough wave that can modulate itself.
    struct Patch {
        struct {
            double ratio;
            int level;
            double attackTime, decayTime, sustainLevel, releaseTime;
        } operators[4];
        double feedbackGain;
        double modulationSpeed = 6.0;
        double modulationDepth = 0.0;
    };

    /// The operators have no waves yet. Throws `ZilError` without at least one.
    explicit FM(int operators);
    explicit FM(const Patch& patch);

    /// Works out the operators' steps, which their waves take on at the next bend.
    void setBaseFrequency(double frequency);

    /// Bends every operator by the next sample of the vibrato. `range` is the bend at full depth.
    void bendPitches(double range) {
        const double factor = 1.0 + vibrato_.tick() * modulationDepth_ * range;
        for (Operator& op : operators_) op.wave.setStep(op.step * factor);
    }

    /// Operator 3 at a weight, which it feeds back to its own phase.
    double tickWithFeedback(double weight = 1.0) {
        const double out = weight * operators_[3].tick(twoZero_.lastOut());
        twoZero_.tick(out);
        return out;
    }

    /// From all of `first` to all of `second`, by the second control.
    double crossfade(double first, double second) const {
        return (1.0 - 0.5 * control2_) * first + 0.5 * control2_ * second;
    }

    std::vector<Operator> operators_;
    WaveLoop vibrato_ = WaveLoop::sine(6.0);
    TwoZero twoZero_;
    double baseFrequency_ = 440.0;
    double modulationDepth_ = 0.0;
    double control1_ = 1.0;
    double control2_ = 1.0;

private:
    bool reportedBare_ = false;
};

}  // namespace murvo::zil
