/*
 * Checks reverbs, an echo, a chorus and a pitch shifter against figures derived from their signal
 * paths. The reverb tests read echo times and sizes from impulse responses, then compare whole
 * spectra with products of complex allpass and comb responses. The chorus and pitch shifter are
 * fed a ramp, which turns each output into the delay behind it. The response formulas assume 44100
 * Hz, so a test that changes the global sample rate has to restore it.
 */
#include "support/restore.h"
#include "toolkit/effects/chorus.h"
#include "toolkit/effects/echo.h"
#include "toolkit/effects/kor_rev.h"
#include "toolkit/effects/n_rev.h"
#include "toolkit/effects/pit_shift.h"
#include "toolkit/effects/vuq_rev.h"
#include "toolkit/signals.h"

namespace murvo::zil {
namespace {

using testing::ElementsAre;

/// The first two samples that are not 0, with their times.
Signal first_arrivals(const Signal& response) {
    Signal found;
    for (size_t i = 0; i < response.size() && found.size() < 4; ++i) {
        // Time and value go in together, so the limit of 4 stops after two arrivals.
        if (response[i] != 0) found.insert(found.end(), {double(i), response[i]});
    }
    return found;
}

TEST(Reverb, TheFirstEchoComesFromTheShortestPath) {
    // The echo is 0.3 * (-0.7)^3 * 4 / 2 = -0.2058: the wet share, three allpasses that each pass
    // -0.7 at once, four combs, and the mean of two channels. The other channel's line brings the
    // same value at 211.
    EXPECT_THAT(first_arrivals(impulse_response(KorRev(), 3000)), IsNear({0, 0.7, 179, -0.2058}));
    EXPECT_NEAR(impulse_response(KorRev(), 300)[211], -0.2058, 1e-12);
    EXPECT_THAT(first_arrivals(impulse_response(NRev(), 3000)), IsNear({0, 0.7, 2467, -0.0151263}, 1e-7));
    EXPECT_THAT(first_arrivals(impulse_response(VUQRev(), 3000)), IsNear({0, 0.5, 1777, 0.1225}));

    const test::Restore rate(g_srate);
    Zil::setSampleRate(48000);
    // Scaled to this rate, 179 samples become 194.8, and the next prime is 197.
    EXPECT_EQ(first_arrivals(impulse_response(KorRev(), 3000))[2], 197);
    EXPECT_EQ(first_arrivals(impulse_response(NRev(), 3000))[2], 2683);
    EXPECT_EQ(first_arrivals(impulse_response(VUQRev(), 3000))[2], 1949);
}

/// A loop that reads its line's last output is one sample longer than the line.
using Response = std::complex<double>;
Response delayed(double hz, int samples) {
    return std::polar(1.0, -kTwoPi * hz * samples / 44100);
}
Response allpasses(double hz, std::initializer_list<int> lengths) {
    Response product = 1;
    // An allpass has magnitude 1 at every frequency, so these shape the result only through phase,
    // where paths are summed.
    for (int n : lengths) product *= (delayed(hz, n + 1) - 0.7) / (1.0 - 0.7 * delayed(hz, n + 1));
    return product;
}
Response combs(double hz, std::initializer_list<int> lengths, double t60, bool afterLine) {
    Response sum = 0;
    for (int n : lengths) {
        // The feedback makes a comb fall by 60 dB in `t60` seconds: for 1777 samples and 0.5 s it
        // is about 0.573. `afterLine` tells whether the output is taken behind the line, and so
        // arrives `n` samples late, or at its input.
        sum += delayed(hz, afterLine ? n : 0) /
               (1.0 - std::pow(10, -3.0 * n / (t60 * 44100)) * delayed(hz, n + 1));
    }
    return sum;
}

TEST(Reverb, HasTheFrequencyResponseOfItsDiagram) {
    constexpr double kT60 = 0.5;
    // At 60000 samples, about 1.36 s, the tails have fallen by some 160 dB, so cutting them off
    // does not disturb the comparison.
    const Signal kor = impulse_response(KorRev(kT60), 60000), n = impulse_response(NRev(kT60), 60000),
                 vuq = impulse_response(VUQRev(kT60), 60000);
    for (double hz : {101.0, 997.0, 7013.0}) {
        const Response korWet = allpasses(hz, {389, 127, 43}) *
                                combs(hz, {1777, 1847, 1993, 2137}, kT60, false) *
                                (delayed(hz, 211) + delayed(hz, 179)) / 2.0;
        const Response nWet = combs(hz, {2467, 2753, 3217, 3533, 3877, 4127}, kT60, true) *
                              allpasses(hz, {599, 197, 67, 101}) * 0.3 / (1.0 - 0.7 * delayed(hz, 1)) *
                              (allpasses(hz, {97}) + allpasses(hz, {73})) / 2.0;
        // Each channel has one comb of its own, hence the half of their sum.
        const Response vuqWet = allpasses(hz, {353, 1097}) * combs(hz, {1777, 2137}, kT60, true) / 2.0;
        EXPECT_NEAR(magnitude_at(kor, hz), std::abs(0.7 + 0.3 * korWet), 1e-4);
        EXPECT_NEAR(magnitude_at(n, hz), std::abs(0.7 + 0.3 * nWet), 1e-4);
        EXPECT_NEAR(magnitude_at(vuq, hz), std::abs(0.5 + 0.5 * vuqWet), 1e-4);
    }
}

TEST(Reverb, KeepsItsChannelsApartAndKnowsPrimes) {
    VUQRev reverb;
    impulse_response(reverb, 1778);
    // The last of the 1778 samples is number 1777, when the left comb first sounds: 0.5 * 0.7 *
    // 0.7 = 0.245. The right one needs 2137 samples and is still silent.
    EXPECT_NEAR(reverb.lastOutLeft(), 0.245, 1e-12);
    EXPECT_EQ(reverb.lastOutRight(), 0);
    for (int prime : {1, 2, 3, 2467}) EXPECT_TRUE(Reverb::isPrime(prime));
    // 49 has no divisor but 7 between 1 and itself, so a search that stops short of the square
    // root would miss it.
    for (int product : {4, 9, 49, 2465}) EXPECT_FALSE(Reverb::isPrime(product));
}

TEST(Effects, AreSilentAfterClear) {
    const auto check = [](auto effect) {
        run(effect, Signal(12000, 1));
        effect.clear();
        EXPECT_EQ(effect.lastOut(), 0);
        // Exact zeros are required, so the smallest remainder in a line or filter fails.
        EXPECT_EQ(peak(run(effect, Signal(12000))), 0);
    };
    std::apply([&](auto&&... effects) { (check(std::move(effects)), ...); },
               std::tuple<KorRev, NRev, VUQRev, Echo, Chorus, PitShift>());
}

TEST(Echo, MixesInOneCopy) {
    Echo echo(10);
    echo.setEffectMix(0.25);
    EXPECT_THAT(first_arrivals(impulse_response(echo, 30)), IsNear({0, 0.75, 6, 0.25}));
}

/// Feeds a wet-only effect a ramp, so that each output tells how long ago it went in.
Signal delays_of(auto& effect, size_t count, size_t skip) {
    effect.setEffectMix(1);
    Signal delays;
    // An output of 88 at time 600 means a delay of 512. `skip` must outlast the delay, since the
    // ramp starts again from 0 in each call and older samples would distort the difference.
    for (size_t i = 0; i < skip + count; ++i) delays.push_back(i - effect.tick(i));
    return {delays.begin() + skip, delays.end()};
}

TEST(Chorus, SweepsItsDelayUpFromZero) {
    Chorus chorus;
    // The sweep takes four seconds around 750. Skipping the first second starts the reading at its
    // peak, and the next three values are one second apart.
    const Signal delays = delays_of(chorus, 3 * 44100 + 1, 44100);
    EXPECT_THAT((Signal{delays[0], delays[44100], delays[2 * 44100], delays[3 * 44100]}),
                IsNear({1500, 750, 0, 750}, 0.01));
}

TEST(Chorus, ComplainsOnceEachTimeTheSweepLeavesTheLine) {
    Chorus chorus(100);
    chorus.setModDepth(6);
    chorus.setModFrequency(10);
    CapturedOutput output;
    // One sweep at 10 Hz lasts 4410 samples, so the skipped and the kept part each hold one, and
    // each brings one complaint.
    EXPECT_EQ(peak(delays_of(chorus, 4410, 4410)), 502);
    const auto complaint =
        testing::MatchesRegex(R"(\[murvo\]\(via ZIL\): DelayL: setDelay\(502.*\) too big!)");
    EXPECT_THAT(drain(output), ElementsAre(complaint, complaint));
}

TEST(PitShift, CrossfadesTwoDriftingTaps) {
    PitShift shifter;
    shifter.setShift(1);
    EXPECT_THAT(delays_of(shifter, 2, 600), ElementsAre(512, 512));

    // After 1250 samples the first tap has passed one end and is at 262 + 500, and the second at 262.
    shifter.setShift(0);
    // A tap at delay d weighs 1 - |d - 512| / 500. At 762 and 262 both weigh 0.5, which gives 512.
    // With a shift of 0 each delay grows by 1 per sample, so next come 763 at 0.498 and 263 at
    // 0.502.
    EXPECT_THAT(delays_of(shifter, 2, 1249), IsNear({512, 0.498 * 763 + 0.502 * 263}, 1e-9));
}

TEST(PitShift, MovesAToneByItsRatio) {
    Signal tone(44100);
    // Half a window holds whole periods of 441 Hz, so that the taps agree.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(kTwoPi * 441 * i / 44100);
    for (double shift : {0.5, 1.5}) {
        PitShift shifter;
        shifter.setEffectMix(1);
        shifter.setShift(shift);
        // A sine of amplitude 1 over 44100 samples has magnitude 22050, so 1 means that the whole
        // tone moved.
        EXPECT_NEAR(magnitude_at(run(shifter, tone), 441 * shift) / 22050, 1, 0.03);
    }
}

}  // namespace
}  // namespace murvo::zil
