// A pea whistle. The breath whirls a pea round a can, and the pea bends the pitch and the level of a sine
// each time it passes the mouthpiece.
#pragma once

#include "toolkit/envelopes/envelope.h"
#include "toolkit/files/wave_loop.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/parameters.h"
#include "toolkit/instruments/winds/sphere.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

class Whistle final : public Instrmnt {
public:
    enum Controller {
        kFippleGain = 1,
        kBlowFreq = 2,
        kNoiseGain = 4,
        kFippleFreq = 11,
        kUpdateDivider = 64,
        kPressure = 128,
    };

    /// A new one is being blown.
    Whistle() {
        blowEnvelope_.setRate(kBreathRate);
        blowEnvelope_.keyOn();
        throwPea();
        bumper_.setPosition(0, kCanRadius - kBumperRadius, 0);
    }

    double tick() override {
        // Only an absurd breath can blow the pea out of the world.
        if (!std::isfinite(pea_.getPosition().getLength())) throwPea();
        const double toFipple = bumper_.isInside(pea_.getPosition());
        const double breath = blowEnvelope_.tick();
        if (toFipple < kBumperRadius + kPeaRadius) kick(breath);

        const double nearness = fippleFilter_.tick(std::exp(-0.01 * toFipple));
        const double gain = 1.0 - 0.5 * fippleGainDepth_ + 2.0 * fippleGainDepth_ * nearness;
        const double bend = 1.0 + fippleFreqDepth_ * (0.25 - nearness) + blowFreqDepth_ * (breath - 1.0);
        whistleTone_.setFrequency(baseFrequency_ * bend);

        if (-can_.isInside(pea_.getPosition()) < 1.25 * kPeaRadius) bounce();
        whirl(breath);

        const double level = breath * breath * (gain * gain) * 0.5;
        return lastOutput_ = 0.25 * level * (whistleTone_.tick() + toneNoiseLevel_ * whistleNoise_.tick());
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        startBlowing(2.0 * amplitude, kBreathRate);
    }

    void noteOff(double amplitude) override { stopBlowing(0.02 * amplitude); }

    void startBlowing(double amplitude, double /*rate*/) { blow(amplitude, kBreathRate); }
    void stopBlowing(double rate) { blow(0.0, rate); }

    /// The whistle sounds two octaves above its note.
    void setFrequency(double frequency) override {
        baseFrequency_ = playable_frequency("Whistle", 4.0 * frequency);
    }

    void clear() {}

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("Whistle", value);
        switch (number) {
        case kFippleGain: fippleGainDepth_ = norm; return;
        case kBlowFreq: blowFreqDepth_ = 0.5 * norm; return;
        case kNoiseGain: toneNoiseLevel_ = 0.25 * norm; return;
        case kFippleFreq: fippleFreqDepth_ = norm; return;
        case kUpdateDivider: return;  // The pea moves on every sample, whatever the value.
        case kPressure: return blowEnvelope_.setTarget(2.0 * norm);
        default: return warnUndefinedControl("Whistle", number);
        }
    }

private:
    static constexpr double kCanRadius = 100.0;
    static constexpr double kPeaRadius = 30.0;
    static constexpr double kBumperRadius = 5.0;
    static constexpr double kGravity = 20.0;
    static constexpr double kWallDamping = 0.97;
    static constexpr double kPhysicsStep = 0.004;  ///< the pea's time for each move
    static constexpr double kBreathRate = 0.001;

    void blow(double level, double rate) {
        blowEnvelope_.setRate(rate);
        blowEnvelope_.setTarget(level);
    }

    void throwPea() {
        pea_.setPosition(0, kCanRadius / 2, 0);
        pea_.setVelocity(35, 15, 0);
    }

    /// The jet throws the pea down and to either side.
    void kick(double breath) {
        const double sideways = breath * kPhysicsStep * 2000 * whistleNoise_.tick();
        const double down = -breath * kPhysicsStep * 1000 * (1.0 + whistleNoise_.tick());
        pea_.addVelocity(sideways, down, 0);
        pea_.tick(kPhysicsStep);
    }

    /// Reverses the part of the velocity that points at the wall.
    void bounce() {
        Vector3D velocity;
        pea_.getVelocity(velocity);
        const double angle = -peaAngle();
        const double cos = std::cos(angle), sin = std::sin(angle);
        const double across = -(cos * velocity.getX() - sin * velocity.getY());
        const double along = sin * velocity.getX() + cos * velocity.getY();
        const double x = cos * across + sin * along;
        const double y = cos * along - sin * across;
        pea_.setVelocity(x, y, 0);
        pea_.tick(kPhysicsStep);
        pea_.setVelocity(x * kWallDamping, y * kWallDamping, 0);
        pea_.tick(kPhysicsStep);
    }

    /// The air pushes the pea outwards and a little ahead, and gravity pulls it down.
    void whirl(double breath) {
        const double distance = pea_.getPosition().getLength();
        Vector3D swirl;
        if (distance > 0.01) {
            const double angle = peaAngle() + 0.3 * distance / kCanRadius;
            swirl = Vector3D(std::cos(angle), std::sin(angle), 0) * (3.0 * distance);
        }
        const double push = (0.9 + 0.1 * whistleNoise_.tick()) * breath * 0.6 * kPhysicsStep;
        pea_.addVelocity(push * swirl.getX(), push * swirl.getY() - kGravity * kPhysicsStep, 0);
        pea_.tick(kPhysicsStep);
    }

    double peaAngle() const { return std::atan2(pea_.getPosition().getY(), pea_.getPosition().getX()); }

    Sphere can_{kCanRadius};
    Sphere pea_{kPeaRadius};
    Sphere bumper_{kBumperRadius};
    OnePole fippleFilter_{0.95};
    Noise whistleNoise_;
    Envelope blowEnvelope_;
    WaveLoop whistleTone_ = WaveLoop::sine(2800.0);
    double baseFrequency_ = 2000.0;
    double toneNoiseLevel_ = 0.125;
    double fippleFreqDepth_ = 0.5;
    double fippleGainDepth_ = 0.5;
    double blowFreqDepth_ = 0.25;
};

}  // namespace murvo::zil
