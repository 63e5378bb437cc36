// A reverberator: six combs side by side, three allpasses, a lowpass, a fourth allpass, and one more for each
// channel.
#pragma once

#include "toolkit/effects/reverb.h"

namespace murvo::zil {

class NRev final : public Reverb {
public:
    explicit NRev(double t60 = kDefaultT60)
        : Reverb(0.3),
          combs_{{{1433, kRate, t60},
                  {1601, kRate, t60},
                  {1867, kRate, t60},
                  {2053, kRate, t60},
                  {2251, kRate, t60},
                  {2399, kRate, t60}}} {}

    double tick(double input) override {
        const double dry = flushToZero(input);
        double sum = 0.0;
        for (Comb& comb : combs_) sum += comb.tick(dry);
        lowpassState_ = flushToZero(0.7 * lowpassState_ + inSeries(early_, sum) * 0.3);
        auto& [common, left, right] = late_;
        const double tail = common.tick(lowpassState_);
        return mix(dry, left.tick(tail), right.tick(tail));
    }

    void clear() override {
        clearAll(combs_, early_, late_);
        lowpassState_ = 0.0;
    }

private:
    /// The sample rate for which the lengths were chosen.
    static constexpr double kRate = 25641;

    std::array<Comb, 6> combs_;
    std::array<Allpass, 3> early_{{{347, kRate}, {113, kRate}, {37, kRate}}};
    double lowpassState_ = 0.0;
    std::array<Allpass, 3> late_{{{59, kRate}, {53, kRate}, {43, kRate}}};
};

}  // namespace murvo::zil
