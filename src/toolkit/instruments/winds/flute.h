// A flute: a jet of air, which takes time to cross the mouth hole, drives an open bore.
#pragma once

#include "toolkit/delays/delay_l.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/filters/pole_zero.h"
#include "toolkit/instruments/winds/wind.h"
#include "toolkit/sources/excitation_tables.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

// Drives a bore delay line with a jet that has a delay line of its own. Each tick inverts and
// smooths the wave coming back, sets part of it against the breath on the way into the jet line,
// and adds another part to the jet's output on the way into the bore. Both delays hang on
// tunedFrequency_, so setFrequency sets them as a pair, while setJetDelay shifts the jet alone. A
// note's amplitude sets the breath pressure and also the output level, which lies outside the
// loop.
class Flute final : public TonguedWind {
public:
    enum Controller { kVibratoGain = 1, kJetDelay = 2, kNoiseGain = 4, kVibratoFreq = 11, kPressure = 128 };

    /// It plays no lower than about three times `lowestFrequency`, and is out of tune until its first note.
    explicit Flute(double lowestFrequency = 40.0)
        : TonguedWind({.frequency = 5.925, .depth = 0.05, .fullDepth = 0.4}),
          boreDelayLine_(100.0, longest_period(lowestFrequency)) {
        reflectionFilter_.setGain(-1.0);
        dcBlocker_.setBlockZero(0.99);
        envelope_.setAllTimes(0.005, 0.01, kSustainLevel, 0.01);
        frequency_ = kDefaultFrequency;
    }

    double tick() override {
        const double mouth = roughen(breath(), noiseLevel_.value(), breathNoise_.tick());
        const double reflected = dcBlocker_.tick(reflectionFilter_.tick(boreDelayLine_.lastOut()));
        const double jet = jet_.tick(jetDelayLine_.tick(mouth - jetReflectionCoeff_ * reflected));
        const double intoBore = jet + endReflectionCoeff_ * reflected;
        return lastOutput_ = 0.3 * boreDelayLine_.tick(flushToZero(intoBore)) * outputLevel_;
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        startBlowing(1.1 + 0.2 * amplitude, 0.02 * amplitude);
        outputLevel_ = amplitude + 0.001;
    }

    void noteOff(double amplitude) override { stopBlowing(0.02 * amplitude); }

    /// The amplitude is the pressure that is sustained.
    void startBlowing(double amplitude, double rate) override {
        // The envelope settles at 0.8 of its peak, so the peak is raised to match: a note of
        // amplitude 0.5 asks for 1.2, passes on 1.5 and holds 1.5 * 0.8 = 1.2. The base version is
        // named in full because a plain call would come back here without end.
        TonguedWind::startBlowing(amplitude / kSustainLevel, rate);
    }

    /// The flute is overblown, so the bore is tuned a fifth lower. A bad frequency is read back as given.
    void setFrequency(double frequency) override {
        frequency_ = frequency;
        // The checked frequency goes into tunedFrequency_, the one that tunedDelay divides by. 441
        // Hz at a sample rate of 44100 Hz becomes about 294 Hz, a delay of 148 samples and, at a
        // ratio of 0.32, a jet of about 47.4.
        tunedFrequency_ = playable_frequency("Flute", frequency) * 0.66666;
        const double delay = playable_delay(tunedDelay(), length_);
        boreDelayLine_.setDelay(delay);
        jetDelayLine_.setDelay(delay * jetRatio_);
    }

    /// As a fraction of the bore's delay.
    void setJetDelay(double ratio) {
        jetRatio_ = ratio;
        jetDelayLine_.setDelay(ratio * tunedDelay());
    }

    void setJetReflection(double coefficient) { jetReflectionCoeff_ = coefficient; }
    void setEndReflection(double coefficient) { endReflectionCoeff_ = coefficient; }

    void clear() {
        jetDelayLine_.clear();
        boreDelayLine_.clear();
        reflectionFilter_.clear();
        dcBlocker_.clear();
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Flute", value);
        switch (number) {
        case kVibratoGain: return vibrato_.setGain(norm);
        // The middle position gives the starting ratio, 0.08 + 0.48 * 0.5 = 0.32; the ends give
        // 0.08 and 0.56.
        case kJetDelay: return setJetDelay(0.08 + 0.48 * norm);
        case kNoiseGain: noiseLevel_.turnTo(norm); return;
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kPressure: return setPressure(norm);
        default: return warnUndefinedControl("Flute", number);
        }
    }

    double getJetDelay() const { return jetRatio_; }
    double getJetReflection() const { return jetReflectionCoeff_; }
    double getEndReflection() const { return endReflectionCoeff_; }
    double getNoiseGain() const { return noiseLevel_.position(); }

private:
    static constexpr double kSustainLevel = 0.8;

    double tunedDelay() const { return srate / tunedFrequency_ - 2.0; }

    DelayL boreDelayLine_;
    // Read from the finished bore line and then used to build the jet line, so it has to stay
    // declared between the two. As the limit for tuning, it is half of what the bore line can
    // hold.
    long length_ = boreDelayLine_.getMaxDelay() / 2;
    DelayL jetDelayLine_{49.0, length_};
    JetTabl jet_;
    // The pole follows the sample rate: 0.65 at 44100 Hz, 0.6 at 22050 Hz.
    OnePole reflectionFilter_{0.7 - 2205.0 / srate};
    PoleZero dcBlocker_;
    Noise breathNoise_;
    Dial noiseLevel_{0.15, {.span = 0.4}};
    double tunedFrequency_ = kDefaultFrequency;
    double jetReflectionCoeff_ = 0.5;
    double endReflectionCoeff_ = 0.5;
    double jetRatio_ = 0.32;
    double outputLevel_ = 1.0;
};

}  // namespace murvo::zil
