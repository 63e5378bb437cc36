// Oscillators without aliasing, made from a band-limited impulse train.
//
// The train is the closed form sin(M x) / sin(x) of a sum of harmonics, whose order M keeps them below half
// the sample rate. Integrating it gives a sawtooth; integrating one that alternates in sign gives a square.
#pragma once

#include <cfloat>

#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "toolkit/zil.h"

namespace murvo::zil {

/// The settings that the three oscillators share. By itself it is silent and keeps none of them.
class BLT {
public:
    static constexpr double kDefaultFrequency = 220;

    virtual ~BLT() = default;

    virtual double tick() {
        if (!complained_) print_err("BLT is virtual!\n");
        complained_ = true;
        return 0.0;
    }

    /// 1 is the distance from one impulse to the next.
    virtual void setPhase(double /*phase*/) {}
    virtual void setFrequency(double /*hz*/) {}
    /// 0 asks for as many as fit below half the sample rate.
    virtual void setHarmonics(unsigned /*count*/) {}

    // As last set.
    double getPhase() const { return phase_; }
    double getFrequency() const { return freq_; }
    unsigned getHarmonics() const { return harmonics_; }

protected:
    double phase_ = 0.0;
    double freq_ = 0.0;
    unsigned harmonics_ = 0;

private:
    bool complained_ = false;
};

class ImpulseTrain : public BLT {
public:
    void setPhase(double phase) override {
        phase_ = phase;
        phasePos_ = kPi * phase;
    }

    void setFrequency(double hz) override {
        freq_ = hz;
        period_ = (alternating_ ? 0.5 : 1.0) * Zil::srate / hz;
        phaseStep_ = kPi / period_;
        updateHarmonics();
    }

    void setHarmonics(unsigned count) override {
        harmonics_ = count;
        updateHarmonics();
    }

protected:
    explicit ImpulseTrain(bool alternating) : alternating_(alternating) {}

    double numerator() const { return std::sin(kernelOrder_ * phasePos_); }

    void advance(double cycle) {
        phasePos_ += phaseStep_;
        if (phasePos_ >= cycle) phasePos_ -= cycle;
    }

    double kernelOrder_ = 0.0;
    double period_ = 0.0;     ///< samples from one impulse to the next
    double peakValue_ = 0.0;  ///< the height of an impulse of area 1
    double phaseStep_ = 0.0;  ///< radians per sample
    double phasePos_ = 0.0;   ///< radians; the impulses lie at the multiples of pi

private:
    /// An even order makes every second impulse negative.
    void updateHarmonics() {
        const uint32_t count = harmonics_ != 0 ? harmonics_ : saturate<uint32_t>(period_ / 2);
        kernelOrder_ = 2 * count + (alternating_ ? 0 : 1);
        peakValue_ = kernelOrder_ / period_;
    }

    bool alternating_;
};

/// The train itself, with impulses of height 1.
class Blit final : public ImpulseTrain {
public:
    explicit Blit(double hz = kDefaultFrequency) : ImpulseTrain(false) { setFrequency(hz); }

    double tick() override {
        const double denominator = std::sin(phasePos_);
        const double out = denominator > DBL_EPSILON ? numerator() / (kernelOrder_ * denominator) : 1.0;
        advance(kPi);
        return out;
    }

    void reset() { phasePos_ = 0.0; }
};

class BlitSaw final : public ImpulseTrain {
public:
    explicit BlitSaw(double hz = kDefaultFrequency) : ImpulseTrain(false) { setFrequency(hz); }

    double tick() override {
        const double denominator = std::sin(phasePos_);
        const double train =
            std::fabs(denominator) > DBL_EPSILON ? numerator() / (period_ * denominator) : peakValue_;
        const double out = train + integrator_ - dcStep_;
        integrator_ = flushToZero(kLeak * out);
        advance(kPi);
        return out;
    }

    void setFrequency(double hz) override {
        ImpulseTrain::setFrequency(hz);
        dcStep_ = 1.0 / period_;
        phaseStep_ = kPi * dcStep_;
    }

    void setHarmonics(unsigned count) override {
        ImpulseTrain::setHarmonics(count);
        integrator_ = -0.5 * peakValue_;
    }

    void reset() { phasePos_ = integrator_ = 0.0; }

private:
    static constexpr double kLeak = 0.995;

    double dcStep_ = 0.0;  ///< the train's mean
    double integrator_ = 0.0;
};

class BlitSquare final : public ImpulseTrain {
public:
    explicit BlitSquare(double hz = kDefaultFrequency) : ImpulseTrain(true) { setFrequency(hz); }

    double tick() override {
        const double denominator = std::sin(phasePos_);
        const double previous = squareSum_;
        if (std::fabs(denominator) >= DBL_EPSILON) {
            squareSum_ += numerator() / (period_ * denominator);
        } else {
            const bool atCycleStart = phasePos_ < kNear || phasePos_ > kTwoPi - kNear;
            squareSum_ += atCycleStart ? peakValue_ : -peakValue_;
        }
        blockerOut_ = flush_tiny(squareSum_ - previous + kBlockerPole * blockerOut_);
        advance(kTwoPi);
        return blockerOut_;
    }

    void reset() { phasePos_ = squareSum_ = blockerOut_ = 0.0; }

private:
    static constexpr double kNear = 0.1f;  ///< radians
    static constexpr double kBlockerPole = 0.999;

    double squareSum_ = 0.0;
    double blockerOut_ = 0.0;  ///< the sum without its DC
};

}  // namespace murvo::zil
