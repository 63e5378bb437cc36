// What the three reverberators are made of: allpass sections, feedback combs and a stereo mix.
#pragma once

#include <array>

#include "toolkit/delays/delay.h"

namespace murvo::zil {

class Reverb {
public:
    /// The seconds in which a reverberator falls by 60 dB, unless it is given a time of its own.
    static constexpr double kDefaultT60 = 4.0;

    virtual ~Reverb() = default;

    /// Returns the mean of the two channels.
    virtual double tick(double input) = 0;
    virtual void clear() = 0;

    /// The share of the reverberated signal. It is not limited to 0..1.
    void setEffectMix(double mix) { effectMix_ = mix; }
    double getEffectMix() const { return effectMix_; }

    double lastOut() const { return (lastOutputLeft_ + lastOutputRight_) * 0.5; }
    double lastOutLeft() const { return lastOutputLeft_; }
    double lastOutRight() const { return lastOutputRight_; }

    /// 1 counts as prime.
    static bool isPrime(int number);

protected:
    explicit Reverb(double effectMix) : effectMix_(effectMix) {}

    /// A line of `length` samples at `baseRate`, scaled to the sample rate and lengthened to a prime, so that
    /// the echoes of different lines do not pile up.
    static Delay primeDelay(int length, double baseRate);

    /// Thickens the echoes without colouring them.
    class Allpass {
    public:
        Allpass(int length, double baseRate) : line_(primeDelay(length, baseRate)) {}

        double tick(double input) {
            const double delayed = line_.lastOut();
            const double fed = flushToZero(delayed * kCoefficient + input);
            line_.tick(fed);
            return delayed - fed * kCoefficient;
        }
        void clear() { line_.clear(); }

    private:
        static constexpr double kCoefficient = 0.7;
        Delay line_;
    };

    /// Repeats its input until it has fallen by 60 dB after `t60` seconds.
    class Comb {
    public:
        Comb(int length, double baseRate, double t60)
            : line_(primeDelay(length, baseRate)),
              feedback_(std::pow(10.0, -3 * line_.getDelay() / (t60 * Zil::srate))) {}

        /// Returns what enters the line; `lastOut` is what leaves it.
        double feed(double input) {
            const double fed = flushToZero(feedback_ * line_.lastOut() + input);
            line_.tick(fed);
            return fed;
        }
        double tick(double input) {
            feed(input);
            return line_.lastOut();
        }
        void clear() { line_.clear(); }

    private:
        Delay line_;
        double feedback_;
    };

    template <size_t N>
    static double inSeries(std::array<Allpass, N>& sections, double signal) {
        for (Allpass& section : sections) signal = section.tick(signal);
        return signal;
    }

    double mix(double dry, double left, double right) {
        const double direct = (1.0 - effectMix_) * dry;
        lastOutputLeft_ = effectMix_ * left + direct;
        lastOutputRight_ = effectMix_ * right + direct;
        return lastOut();
    }

    /// Silences the outputs and every member of the arrays.
    void clearAll(auto&... groups) {
        const auto clearGroup = [](auto& group) {
            for (auto& member : group) member.clear();
        };
        (clearGroup(groups), ...);
        lastOutputLeft_ = lastOutputRight_ = 0.0;
    }

private:
    double lastOutputLeft_ = 0.0;
    double lastOutputRight_ = 0.0;
    double effectMix_;
};

}  // namespace murvo::zil
