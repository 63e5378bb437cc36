// The smallest reverberator: two allpasses in series, then a comb for each channel.
#pragma once

#include "toolkit/effects/reverb.h"

namespace murvo::zil {

class VUQRev final : public Reverb {
public:
    explicit VUQRev(double t60 = kDefaultT60)
        : Reverb(0.5), combs_{{{1777, kRate, t60}, {2137, kRate, t60}}} {}

    double tick(double input) override {
        const double dry = flushToZero(input);
        const double diffused = inSeries(allpasses_, dry);
        return mix(dry, combs_[0].tick(diffused), combs_[1].tick(diffused));
    }

    void clear() override { clearAll(allpasses_, combs_); }

private:
    /// The sample rate for which the lengths were chosen.
    static constexpr double kRate = 44100;

    std::array<Allpass, 2> allpasses_{{{353, kRate}, {1097, kRate}}};
    std::array<Comb, 2> combs_;
};

}  // namespace murvo::zil
