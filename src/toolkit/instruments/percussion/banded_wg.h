// Bars, glasses and bowls, struck or bowed. Each mode of the body is a band: a delay of one period, closed
// through a narrow filter at the mode's frequency.
#pragma once

#include <array>
#include <span>

#include "toolkit/delays/delay_l.h"
#include "toolkit/filters/biquad.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/strings/bow.h"

namespace murvo::zil {

class BandedWG final : public Instrmnt {
public:
    enum Controller {
        kModesGain = 1,
        kBowPressure = 2,
        kBowMotion = 4,
        kStrikePosition = 8,
        kIntegration = 11,
        kPreset = 16,
        kBowSwitch = 64,
        kMotionSwitch = 65,
        kBowVelocity = 128,
    };

    BandedWG() {
        frequency_ = kDefaultFrequency;
        setPreset(0);
    }

    double tick() override {
        const double input = pluckMode_ ? 0.0 : bowInput();
        double sum = 0.0;
        for (Band& band : bandsInUse()) {
            const double out = band.filter.tick(input + band.gain * band.line.lastOut());
            band.line.tick(flushToZero(out));
            sum += out;
        }
        return lastOutput_ = 4.0 * sum;
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        if (pluckMode_) return pluck(amplitude);
        startBowing(amplitude, 0.001 * amplitude);
    }

    void noteOff(double amplitude) override {
        if (!pluckMode_) stopBowing((1.0 - amplitude) * 0.005);
    }

    void startBowing(double amplitude, double rate) { bow_.start(0.03 + 0.1 * amplitude, rate); }
    void stopBowing(double rate) { bow_.stop(rate); }

    /// Puts a pulse into each band that takes up the same share of its period.
    void pluck(double amplitude) {
        if (modeCount_ == 0) return;
        const double shortest = bands_[modeCount_ - 1].line.getDelay();
        for (size_t i = 0; i < modeCount_; ++i) {
            DelayL& line = bands_[i].line;
            const double pulse = modes_[i].excitation * amplitude / modeCount_;
            for (int width = saturate(line.getDelay() / shortest); width > 0; --width) line.tick(pulse);
        }
    }

    /// Silences the body. A mode too high for a band is dropped with those above it, and a later note for
    /// which all modes fit does not bring them back: only a preset does.
    void setFrequency(double frequency) override {
        frequency_ = std::min(playable_frequency("BandedWG", frequency), 1568.0);
        const double period = srate / frequency_;
        const double radius = std::max(1.0 - 32.0 * kPi / srate, 0.0);
        for (size_t i = 0; i < modes_.size(); ++i) {
            const int length = saturate(period / modes_[i].ratio);
            if (length <= 2) {
                modeCount_ = i;
                break;
            }
            Band& band = bands_[i];
            band.setLength(length);
            band.gain = modes_[i].gain;
            band.filter.setResonance(frequency_ * modes_[i].ratio, radius, true);
            band.clear();
        }
    }

    void setPreset(int number) {
        presetNumber_ = number;
        switch (number) {
        case 1: modes_ = kTunedBar; break;
        case 2: modes_ = kGlass; break;
        case 3: modes_ = kBowl; break;
        default: modes_ = kUniformBar; break;
        }
        modeCount_ = modes_.size();
        setFrequency(frequency_);
    }

    /// Only read back: it does not change the sound.
    void setStrikePosition(double position) { strikePositionValue_ = position; }
    /// The rate with which a script starts to bow.
    void setBowRate(double rate) { bowRate_ = rate; }

    void clear() {
        for (Band& band : bandsInUse()) band.clear();
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("BandedWG", value);
        const bool switchedOn = value >= 65;
        switch (number) {
        case kModesGain: return setModesGain(norm);
        case kBowPressure: return setBowPressure(norm);
        case kBowMotion: return moveBow(norm);
        case kStrikePosition: return setStrikePosition(norm);
        case kIntegration: integrationConstant_ = norm; return;
        case kPreset: return setPreset(saturate(value));
        case kBowSwitch: pluckMode_ = !switchedOn; return;
        case kMotionSwitch: motionMode_ = switchedOn; return;
        case kBowVelocity: return setBowVelocity(norm);
        default: return warnUndefinedControl("BandedWG", number);
        }
    }

    int getPreset() const { return presetNumber_; }
    size_t getModeCount() const { return modeCount_; }
    double getBowRate() const { return bowRate_; }
    double getBowPressure() const { return bowPressureValue_; }
    double getBowMotion() const { return motionPosition_; }
    double getIntegrationConstant() const { return integrationConstant_; }
    double getModesGain() const { return loopGain_.position(); }
    double getStrikePosition() const { return strikePositionValue_; }

private:
    struct Mode {
        double ratio;       ///< to the fundamental
        double gain;        ///< for each period
        double excitation;  ///< how strongly a strike reaches it
    };

    // The gains of the first three bodies are the powers of 0.9 and of 0.999, each rounded once from the
    // exact power of the double: 0.9 cubed is a step above 0.729.
    static constexpr Mode kUniformBar[] = {
        {1.0, 0.9, 1.0},
        {2.756, 0.81, 1.0},
        {5.404, 0.7290000000000001, 1.0},
        {8.933, 0.6561, 1.0},
    };
    static constexpr Mode kTunedBar[] = {
        {1.0, 0.999, 1.0},
        {4.019839142, 0.998001, 1.0},
        {10.7184986595, 0.997002999, 1.0},
        {18.0697050938, 0.996005996001, 1.0},
    };
    // clang-format off
    static constexpr Mode kGlass[] = {
        {1.0, 0.999, 1.0},
        {2.32, 0.998001, 1.0},
        {4.25, 0.997002999, 1.0},
        {6.63, 0.996005996001, 1.0},
        {9.38, 0.995009990004999, 1.0},
    };
    static constexpr Mode kBowl[] = {
        {0.996108344, 0.999925960128219, 1.1900357},
        {1.0038916562, 0.999925960128219, 1.1900357},
        {2.979178, 0.999982774366897, 1.0914886},
        {2.99329767, 0.999982774366897, 1.0914886},
        {5.704452, 1.0, 4.2995041},
        {5.704452, 1.0, 4.2995041},
        {8.9982, 1.0, 4.0063034},
        {9.01549726, 1.0, 4.0063034},
        {12.83303, 0.999965497558225, 0.7063034},
        {12.807382, 0.999965497558225, 0.7063034},
        {17.2808219, 1.0, 5.7063034},
        {21.97602739726, 1.0, 5.7063034},
    };
    // clang-format on

    struct Band {
        /// The line grows with the lowest note played, so that a note has little memory to clear.
        void setLength(int length) {
            const long room = std::min<long>(length, DelayL::kDefaultMaxDelay);
            if (room > line.getMaxDelay()) line.set(0.0, room);
            line.setDelay(length);
        }

        void clear() {
            line.clear();
            filter.clear();
        }

        DelayL line{0.0, 0};
        BiQuad filter;
        double gain = 0.0;
    };

    std::span<Band> bandsInUse() { return {bands_.data(), modeCount_}; }

    /// What the bow gives to each band.
    double bowInput() {
        feedbackSum_ = flushToZero(integrationConstant_ * feedbackSum_);
        for (const Band& band : bandsInUse()) feedbackSum_ += loopGain_.value() * band.line.lastOut();
        if (motionMode_) {
            bowSpeed_ = flushToZero(0.9995 * bowSpeed_ + bowPush_);
            bowPush_ = flush_tiny(0.995 * bowPush_);
        } else {
            bowSpeed_ = bow_.tick();
        }
        return bow_.drag(bowSpeed_ - feedbackSum_) / modeCount_;
    }

    /// Holds until the next note or frequency.
    void setModesGain(double position) {
        const double gain = loopGain_.turnTo(position);
        for (size_t i = 0; i < modeCount_; ++i) bands_[i].gain = modes_[i].gain * gain;
    }

    /// With no pressure on the bow, notes are struck.
    void setBowPressure(double pressure) {
        bowPressureValue_ = pressure;
        pluckMode_ = pressure == 0;
        if (!pluckMode_) bow_.setSlope(10.0 - 9.0 * pressure);
    }

    /// The controller is the player's hand: the bow is as fast as it moves.
    void moveBow(double position) {
        motionMode_ = true;
        bowPush_ += 0.005 * (position - motionPosition_);
        motionPosition_ = position;
    }

    void setBowVelocity(double level) {
        motionMode_ = false;
        bow_.setPeakVelocity(0.13 * level);
        bow_.setLevel(level);
    }

    std::span<const Mode> modes_;
    std::array<Band, std::size(kBowl)> bands_;
    size_t modeCount_ = 0;
    Bow bow_;
    Dial loopGain_{0.999, {.start = 0.8999999999999999, .span = 0.1}};
    bool pluckMode_ = true;
    bool motionMode_ = false;
    double integrationConstant_ = 0.0;
    double feedbackSum_ = 0.0;
    double bowSpeed_ = 0.0;
    double bowPush_ = 0.0;
    double motionPosition_ = 0.0;
    int presetNumber_ = 0;
    double bowRate_ = 0.02;
    double bowPressureValue_ = 0.0;
    double strikePositionValue_ = 0.0;
};

}  // namespace murvo::zil
