// Measures that reduce a frame, usually a magnitude spectrum, to one number.
#pragma once

#include <span>
#include <vector>

namespace murvo {

using Values = std::span<const double>;

/// The centre of mass, as a fraction of the frame's length.
double compute_centroid(Values frame);

double compute_rms(Values frame);

/// The part of the frame's length that holds `fraction` of its sum.
double compute_rolloff(Values frame, double fraction);

/// The number of changes of sign, plus a half.
double compute_zerox(Values frame);

/// The distance between two frames of one size.
double compute_flux(Values current, Values previous);

/// How much the shape of a spectrum changes from frame to frame, whatever its level.
class Flux_Data {
public:
    /// The first frame after a reset or a change of size gives 0 and is not remembered: the second is
    /// compared with the last one before the gap.
    double next(Values frame);
    void reset() { primed_ = false; }

private:
    std::vector<double> previous_;
    std::vector<double> normalized_;
    bool primed_ = false;
};

/// Gives 1 where the signal crosses zero upwards and -1 where it does downwards.
class CrossingDetector {
public:
    float tick(float in) {
        const float sign = in >= 0 ? 1 : -1;
        const bool crossed = sign != sign_;
        sign_ = sign;
        return crossed ? sign : 0;
    }

private:
    float sign_ = 1;
};

}  // namespace murvo
