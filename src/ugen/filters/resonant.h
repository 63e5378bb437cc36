// The two-pole filters that are set by a frequency and a Q.
#pragma once

#include <string_view>

#include "base/numeric.h"
#include "base/sample_rate.h"

namespace murvo {

/// The controls that all of them have. By itself it stores nothing and filters nothing.
class FilterBasic {
public:
    virtual ~FilterBasic() = default;

    float tick();

    virtual void set(double /*freq*/, double /*Q*/) {}
    void setFreq(double freq) { set(freq, Q_); }
    double freq() const { return freq_; }
    void setQ(double Q) { set(freq_, Q); }
    double Q() const { return Q_; }

    bool pmsg(std::string_view) const { return false; }

protected:
    double freq_ = 0;
    double Q_ = 0;

private:
    bool warned_ = false;
};

/// The two poles, in direct form II. A subclass chooses the coefficients and adds its zeros.
/// Until they are set all coefficients are 0, and the filter is silent.
class TwoPoleFilter : public FilterBasic {
public:
    void set(double freq, double Q) final {
        freq_ = freq;
        Q_ = Q;
        design(freq * (kTwoPi / g_srate));
    }

protected:
    /// The state of this sample and of the two before it.
    struct Taps {
        float w0, w1, w2;
    };

    /// Computes the coefficients for `omega` radians per sample and `Q_`.
    virtual void design(double omega) = 0;

    Taps resonate(float in) {
        const Taps taps = {in + b1_ * w1_ + b2_ * w2_, w1_, w2_};
        w2_ = w1_;
        w1_ = flush_sample(taps.w0);
        return taps;
    }

    /// The poles of the resonant low-pass and high-pass. `dc` is +1 for the one that passes 0 Hz, else -1.
    void designResonance(double omega, double dc);
    /// The same for the Butterworth pair, from the warped frequency `c`.
    void designButterworth(double c, double dc);

    float a0_ = 0;  ///< Gain.
    float b1_ = 0;  ///< Feedback from one sample back.
    float b2_ = 0;  ///< Feedback from two samples back.

private:
    float w1_ = 0;
    float w2_ = 0;
};

/// Band-pass.
class BPF : public TwoPoleFilter {
public:
    float tick(float in) {
        const auto [w0, w1, w2] = resonate(in);
        return a0_ * (w0 - w2);
    }

private:
    void design(double omega) override;
};

/// Band-reject.
class BRF : public TwoPoleFilter {
public:
    float tick(float in) {
        const auto [w0, w1, w2] = resonate(in);
        return a0_ * (w0 + w2) - b1_ * w1;
    }

private:
    void design(double omega) override;
};

/// Resonant low-pass, `LPF` to scripts. A Q above 1000 or below 0 becomes 1000.
class RLPF : public TwoPoleFilter {
public:
    RLPF() { Q_ = 1; }

    float tick(float in) {
        const auto [w0, w1, w2] = resonate(a0_ * in);
        return w0 + 2 * w1 + w2;
    }

private:
    void design(double omega) override { designResonance(omega, +1); }
};

/// Resonant high-pass, `HPF` to scripts, with the same limit on Q.
class RHPF : public TwoPoleFilter {
public:
    RHPF() { Q_ = 1; }

    float tick(float in) {
        const auto [w0, w1, w2] = resonate(a0_ * in);
        return w0 - 2 * w1 + w2;
    }

private:
    void design(double omega) override { designResonance(omega, -1); }
};

/// A band-pass whose peak keeps its gain at every frequency.
class ResonZ : public BPF {
public:
    ResonZ() { set(220, 1); }

private:
    void design(double omega) override;
};

/// A low-pass without resonance; it ignores Q. Scripts have no class for it.
class ButterworthLPF : public TwoPoleFilter {
public:
    float tick(float in) {
        const auto [w0, w1, w2] = resonate(in);
        return a0_ * (w0 + 2 * w1 + w2);
    }

private:
    void design(double omega) override;
};

/// The matching high-pass.
class ButterworthHPF : public TwoPoleFilter {
public:
    float tick(float in) {
        const auto [w0, w1, w2] = resonate(in);
        return a0_ * (w0 - 2 * w1 + w2);
    }

private:
    void design(double omega) override;
};

}  // namespace murvo
