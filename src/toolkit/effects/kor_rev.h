// A reverberator: three allpasses in series, four combs side by side, and a delay for each channel.
#pragma once

#include "toolkit/effects/reverb.h"

namespace murvo::zil {

class KorRev final : public Reverb {
public:
    explicit KorRev(double t60 = kDefaultT60)
        : Reverb(0.3),
          combs_{{{1777, kRate, t60}, {1847, kRate, t60}, {1993, kRate, t60}, {2137, kRate, t60}}} {}

    double tick(double input) override {
        const double dry = flushToZero(input);
        const double diffused = inSeries(allpasses_, dry);
        double sum = 0.0;
        for (Comb& comb : combs_) sum += comb.feed(diffused);
        sum = flushToZero(sum);
        return mix(dry, outDelays_[0].tick(sum), outDelays_[1].tick(sum));
    }

    void clear() override { clearAll(allpasses_, combs_, outDelays_); }

private:
    /// The sample rate for which the lengths were chosen.
    static constexpr double kRate = 44100;

    std::array<Allpass, 3> allpasses_{{{389, kRate}, {127, kRate}, {43, kRate}}};
    std::array<Comb, 4> combs_;
    std::array<Delay, 2> outDelays_{primeDelay(211, kRate), primeDelay(179, kRate)};
};

}  // namespace murvo::zil
