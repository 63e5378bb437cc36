// A clarinet with two openings in its bore:
//
//     reed -- reedDelayLine -- register vent -- boreDelayLine -- tonehole -- bellDelayLine -- bell
#pragma once

#include "toolkit/delays/delay_l.h"
#include "toolkit/filters/pole_zero.h"
#include "toolkit/instruments/winds/reed.h"

namespace murvo::zil {

// Runs a clarinet bore as one feedback loop with two junctions in it. In a single tick the wave
// runs from the reed down to the bell; the three delay lines sit on the way back and together hold
// most of the delay that sets the pitch. Notes, breath and reed settings come from Reed, whose
// noteOn calls setFrequency here before it starts the breath.
class BlowHole final : public Reed {
public:
    enum Controller { kVent = 1, kStiffness = 2, kNoiseGain = 4, kTonehole = 11, kPressure = 128 };

    explicit BlowHole(double lowestFrequency = 20.0)
        : Reed(kClarinetSlope, 0.01), length_(longest_period(lowestFrequency)) {
        const double tonehole = 2 * (1.4 * kToneholeRadius) * srate;
        toneholeCoeff_ = (tonehole - kSpeedOfSound) / (tonehole + kSpeedOfSound);
        toneholeFilter_.setB1(-1.0);
        // This has to follow the line that sets toneholeCoeff_, which it reads. At 44100 Hz that
        // coefficient is (370.44 - 347.23) / (370.44 + 347.23), about 0.032.
        setTonehole(1.0);

        const double vent = 2 * srate * kVentLength;
        ventGain_ = -kSpeedOfSound / (vent + kSpeedOfSound);
        ventFilter_.setA1((kSpeedOfSound - vent) / (kSpeedOfSound + vent));
        ventFilter_.setB1(1.0);
        setVent(0.0);

        rate_ = 0.001;
        setFrequency(kDefaultFrequency);
    }

    double tick() override {
        const double mouth = breath();
        const double acrossReed = reedDelayLine_.lastOut() - mouth;
        double down = mouth + acrossReed * reedTable_.tick(acrossReed);

        // The vent joins two ports.
        const double fromBore = boreDelayLine_.lastOut();
        // The same leak joins both directions: the wave going up to the reed and, two lines on,
        // the one going down.
        const double leak = ventFilter_.tick(down + fromBore);
        lastOutput_ = reedDelayLine_.tick(flushToZero(leak + fromBore)) * outputLevel_;
        down += leak;

        // The tonehole joins three.
        const double fromBell = bellDelayLine_.lastOut();
        const double fromHole = toneholeFilter_.lastOut();
        // All three outgoing waves share this term. With down at 1 and nothing coming from the
        // bell or the hole it is about -0.074: 0.926 goes on to the bell and to the hole, and
        // -0.074 turns back toward the reed.
        const double scattered = kScatter * (down + fromBell - 2 * fromHole);
        bellDelayLine_.tick(flushToZero(reflectAtBell(down + scattered)));
        boreDelayLine_.tick(fromBell + scattered);
        toneholeFilter_.tick(flushToZero(down + fromBell - fromHole + scattered));
        return lastOutput_;
    }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("BlowHole", frequency);
        const double ends = reedDelayLine_.getDelay() + bellDelayLine_.getDelay();
        // The two end lines keep their lengths, so only the middle one is tuned. For 441 Hz at a
        // sample rate of 44100 Hz, half a period is 50 samples; less 3.5 and the 10 + 8 of the
        // ends, 28.5 remain.
        boreDelayLine_.setDelay(playable_delay(0.5 * srate / frequency_ - 3.5 - ends, length_));
    }

    // An opening goes from 0 (closed) to 1 (open), and is read back as it was given.
    void setTonehole(double opening) {
        toneholeValue_ = opening;
        const double coeff = opening >= 1
                                 ? toneholeCoeff_
                                 : limit(opening, 0, 1) * (toneholeCoeff_ - kClosedHole) + kClosedHole;
        // Both coefficients must move together: with b1 held at -1 they form an all-pass, which
        // shifts the phase of the wave but not its strength.
        toneholeFilter_.setA1(-coeff);
        toneholeFilter_.setB0(coeff);
    }

    void setVent(double opening) {
        ventValue_ = opening;
        ventFilter_.setGain(limit(opening, 0, 1) * ventGain_);
    }

    double getTonehole() const { return toneholeValue_; }
    double getVent() const { return ventValue_; }

    void clear() {
        reedDelayLine_.clear();
        boreDelayLine_.clear();
        bellDelayLine_.clear();
        reflectionFilter_.tick(0.0);
        toneholeFilter_.tick(0.0);
        ventFilter_.tick(0.0);
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("BlowHole", value);
        switch (number) {
        case kVent: return setVent(norm);
        case kStiffness: return setStiffness(norm);
        case kNoiseGain: return setNoiseGain(norm);
        case kTonehole: return setTonehole(norm);
        case kPressure: return setPressure(norm);
        default: return warnUndefinedControl("BlowHole", number);
        }
    }

private:
    static constexpr double kSpeedOfSound = 347.23;             ///< m/s
    static constexpr double kToneholeRadius = 0.003;            ///< m
    static constexpr double kVentLength = 0.10499999999999998;  ///< m, scaled to the bore's cross-section
    static constexpr double kScatter = -2.0 / 27.0;
    static constexpr double kClosedHole = 0.9995;  ///< the tonehole filter's coefficient

    // Must stay declared before boreDelayLine_, whose initialiser reads it; members are set up in
    // the order of their declaration.
    long length_;
    DelayL reedDelayLine_{5.0 * srate / 22050.0, 100};
    DelayL boreDelayLine_{0.0, length_};
    DelayL bellDelayLine_{4.0 * srate / 22050.0, 100};
    PoleZero toneholeFilter_;
    PoleZero ventFilter_;
    double toneholeCoeff_;  ///< of the open hole
    double ventGain_;       ///< of the open vent
    double toneholeValue_;
    double ventValue_;
};

}  // namespace murvo::zil
