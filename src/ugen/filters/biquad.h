// The general filter of two poles and two zeros, and its smaller relatives.
#pragma once

#include "base/numeric.h"

namespace murvo {

/// Set coefficient by coefficient, or by the frequency and radius of its poles and zeros. Each way writes
/// only the coefficients that it concerns, and the last write wins. A new one passes its input through.
struct biquad_data {
    float tick(float in) {
        const float input0 = in * a0;
        const float output0 = b0 * input0 + b1 * input1 + b2 * input2 - (a2 * output2 + a1 * output1);
        input2 = input1;
        input1 = input0;
        output2 = output1;
        output1 = flush_sample(output0);
        return output0;
    }

    /// Places the poles by `pfreq` and `prad` and, with `norm`, the zeros to go with them.
    void set_reson();
    /// Places the zeros by `zfreq` and `zrad`.
    void set_notch();
    /// When `flag` is set, puts one zero at 0 Hz and one at half the sample rate. Returns `flag`.
    int set_equal_gain_zeros(int flag);

    float a0 = 1;  ///< Input gain.
    float a1 = 0, a2 = 0;
    float b0 = 1, b1 = 0, b2 = 0;
    float input1 = 0, input2 = 0;
    float output1 = 0, output2 = 0;

    double pfreq = 0, zfreq = 0;  ///< Hz.
    double prad = 0, zrad = 0;
    int norm = 0;
};

// Smaller filters on the same record. Scripts have no classes for them, and they do not flush their state.

float onepole_tick(biquad_data& filter, float in);
void onepole_ctrl_pole(biquad_data& filter, float pole);

float onezero_tick(biquad_data& filter, float in);
void onezero_ctrl_zero(biquad_data& filter, float zero);

float twopole_tick(biquad_data& filter, float in);
void twopole_ctrl_freq(biquad_data& filter, float hz);
void twopole_ctrl_rad(biquad_data& filter, float radius);
void twopole_ctrl_norm(biquad_data& filter, int norm);

float twozero_tick(biquad_data& filter, float in);
void twozero_ctrl_freq(biquad_data& filter, float hz);
void twozero_ctrl_rad(biquad_data& filter, float radius);

// The gain-and-Q filter has controls but no sound.
inline float gQ_tick(biquad_data&, float) {
    return 0;
}
inline void gQ_ctrl_freq(biquad_data&, float) {}
inline void gQ_ctrl_rad(biquad_data&, float) {}

}  // namespace murvo
