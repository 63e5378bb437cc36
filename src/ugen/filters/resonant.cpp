/*
 * Computes the coefficients of the resonant, band and Butterworth filters from an angle in radians
 * per sample. Feedback is added, so b1_ and b2_ carry the opposite sign to the usual denominator.
 * Each design must match the zeros that its class applies in tick.
 */
#include "ugen/filters/resonant.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "base/murvo_errmsg.h"

namespace murvo {

float FilterBasic::tick() {
    if (!std::exchange(warned_, true)) print_err("FilterBasic.tick() --> FitlerBasic is virtual!\n");
    return 0;
}

void TwoPoleFilter::designResonance(double omega, double dc) {
    constexpr double kLeastDamping = 0.001;
    const double damping = 1 / Q_ <= kLeastDamping ? kLeastDamping : 1 / Q_;
    // Written back so that Q() reports the value in use.
    Q_ = 1 / damping;

    const double c = std::tan(0.5 * damping * omega);
    const double g = (1 - c) / (1 + c);
    const double b1 = std::cos(omega) * (1 + g);
    // Makes the gain 1 at 0 Hz for the low-pass, and at half the sample rate for the high-pass.
    a0_ = (1 + g - dc * b1) / 4;
    b1_ = b1;
    b2_ = -g;
}

// At a quarter of the sample rate c is 1, so b1_ is 0 and a0_ about 0.293.
void TwoPoleFilter::designButterworth(double c, double dc) {
    using std::numbers::sqrt2;
    const double a0 = 1 / (1 + sqrt2 * c + c * c);
    a0_ = a0;
    b1_ = -2 * dc * (1 - c * c) * a0;
    b2_ = -(1 - sqrt2 * c + c * c) * a0;
}

void BPF::design(double omega) {
    const double c = 1 / std::tan(1 / Q_ * omega * 0.5);
    const double a0 = 1 / (1 + c);
    a0_ = a0;
    b1_ = 2 * std::cos(omega) * c * a0;
    b2_ = (1 - c) * a0;
}

void BRF::design(double omega) {
    const double c = std::tan(1 / Q_ * omega * 0.5);
    const double a0 = 1 / (1 + c);
    a0_ = a0;
    // The tick also uses b1_ to place its zeros, so it must stay 2 cos(omega) times a0_ for the
    // notch to fall on omega.
    b1_ = 2 * std::cos(omega) * a0;
    b2_ = (c - 1) * a0;
}

void ResonZ::design(double omega) {
    const double radius = 1 - 0.5 * (omega / Q_);
    const double squared = radius * radius;
    a0_ = (1 - squared) / 2;
    // Shifts the pole angle slightly so that the peak, not the pole, lands on omega.
    b1_ = 2 * radius * (2 * radius * std::cos(omega) / (1 + squared));
    b2_ = -squared;
}

void ButterworthLPF::design(double omega) {
    designButterworth(1 / std::tan(omega / 2), +1);
}

void ButterworthHPF::design(double omega) {
    designButterworth(std::tan(omega / 2), -1);
}

}  // namespace murvo
