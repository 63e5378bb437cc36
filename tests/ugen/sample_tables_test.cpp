/*
 * Checks the built-in sound tables against recorded facts, formulas and their spectra. The first
 * test walks the list of tables and a list of expected values side by side, so the order of the
 * tables counts. The second compares the single-period shapes with sines, and the last measures
 * partials to see that the modelled sounds keep their character. Samples are whole numbers on the
 * scale of 16-bit words, though stored as float.
 */
#include "ugen/tables/sample_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <set>

#include "base/numeric.h"

namespace murvo {
namespace {

using testing::ElementsAreArray;

/// Where a table holds its greatest or least value, or where it falls silent for good.
constexpr size_t kNowhere = SIZE_MAX;

TEST(SampleTables, HoldWhatIsKnownOfThem) {
    const struct {
        std::string_view name;
        size_t size;
        int rate;
        float low, high;
        // An empty list, like kNowhere below, means that nothing is claimed about that property.
        std::vector<float> begins = {};
        size_t highest_at = kNowhere, lowest_at = kNowhere, zeros_from = kNowhere;
    } known[] = {
        {"ahh", 92, 22050, -7582, 16641, {-619, -1663, -3454}},
        {"britezil", 2048, 22050, -10096, 10689, {353, 1285, -2916}},
        {"dope", 10240, 22050, -12409, 12858, {8, 16, 16, 16, 8}},
        {"eee", 92, 22050, -11052, 7501, {-458, 746, 297}},
        {"fwavblnk", 256, 22050, 0, 32767, {}, 32, kNowhere, 128},
        {"halfwave", 256, 22050, 0, 32767, {}, 64, kNowhere, 128},
        {"impuls10", 256, 22050, -9116, 32767, {32767, 32390, 31266}},
        {"impuls20", 256, 22050, -8128, 32767, {32767, 31370, 27378}},
        {"impuls40", 256, 22050, -6867, 32767, {32767, 27563, 14850}},
        {"mand1", 1024, 22050, -14441, 11806, {0, 441, -4827, -14441}},
        {"mandpluk", 4450, 22050, -30054, 31964, {0, 8, 96, 224}},
        {"marmzil1", 256, 22050, -11919, 12601, {16, -113, 522}},
        {"ooo", 92, 22050, -11927, 11316, {-153, 473, -209}},
        {"peksblnk", 256, 22050, -32768, 32767, {}, kNowhere, kNowhere, 128},
        {"ppksblnk", 256, 22050, 0, 32767, {}, kNowhere, kNowhere, 128},
        {"silence", 224, 22050, 0, 0, {}, kNowhere, kNowhere, 0},
        {"sineblnk", 256, 22050, -32768, 32767, {}, kNowhere, kNowhere, 128},
        {"snglpeak", 256, 22050, 0, 32767, {}, 64, kNowhere, 128},
        {"twopeaks", 256, 22050, -32768, 32767, {}, 64, 192},
        {"glot_pop", 521, 44100, -9297, 15014},
        {"glot_ahh", 992, 44100, -11283, 10863},
        {"glot_eee", 992, 44100, -3846, 4963},
        {"glot_ooo", 992, 44100, -6141, 5638},
    };
    // Must stop the test on a mismatch, since the loop would otherwise run past the end of the
    // expected values.
    ASSERT_EQ(sample_tables().size(), std::size(known));
    for (size_t i = 0; const SampleTable& table : sample_tables()) {
        const auto& want = known[i++];
        SCOPED_TRACE(want.name);
        const TableSamples samples = table.data();
        EXPECT_EQ(table.name, want.name);
        EXPECT_EQ(table.rate, want.rate);
        ASSERT_EQ(samples.size(), want.size);
        EXPECT_EQ(std::ranges::min(samples), want.low);
        EXPECT_EQ(std::ranges::max(samples), want.high);
        // Compares no more samples than are listed; an empty list matches an empty span.
        EXPECT_THAT(samples.first(want.begins.size()), ElementsAreArray(want.begins));
        if (want.highest_at != kNowhere) {
            EXPECT_EQ(samples[want.highest_at], want.high);
        }
        if (want.lowest_at != kNowhere) {
            EXPECT_EQ(samples[want.lowest_at], want.low);
        }
        if (want.zeros_from != kNowhere) {
            EXPECT_TRUE(
                std::ranges::all_of(samples.subspan(want.zeros_from), [](float x) { return x == 0; }));
        }
        // A value is whole when truncation leaves it as it is.
        EXPECT_TRUE(std::ranges::all_of(samples, [](float x) { return x == std::trunc(x); }));
        // One zero lies past the end of the span and must stay there. The span does not count it,
        // so it is reached through the raw pointer.
        EXPECT_EQ(samples.data()[samples.size()], 0);
    }
    // The list above holds mand1 but neither the other bodies nor the sine, so their sizes are
    // checked here.
    for (int place = 1; place <= kMandolinBodies; ++place) EXPECT_EQ(mand_data(place).size(), 1024u);
    EXPECT_EQ(sinewave_data().size(), 256u);
}

TEST(SampleTables, SinglePeriodsFollowTheirFormulas) {
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        // One period takes 256 samples, so index 64 is the top of the sine and 192 the bottom.
        const double angle = kTwoPi * i / 256;
        EXPECT_NEAR(sinewave_data()[i], 32767 * std::sin(angle), 1.5);
        EXPECT_NEAR(halfwave_data()[i], i < 128 ? 32767 * std::sin(angle) : 0, 0.5);
        EXPECT_NEAR(fwavblnk_data()[i], i < 128 ? 32767 * std::fabs(std::sin(2 * angle)) : 0, 0.5);
        // The wider tolerance leaves room for tables that reach down to -32768, where the formula
        // ends at -32767. The blank second half must be 0.
        EXPECT_NEAR(sineblnk_data()[i], i < 128 ? 32767 * std::sin(2 * angle) : 0, 1.5);
    }
    EXPECT_EQ(snglpeak_data()[64], 32767);
    EXPECT_EQ(twopeaks_data()[192], -32768);
}

/// The strength of the partial that has this many periods in the table.
double partial(TableSamples table, int periods) {
    // One bin of a discrete Fourier transform, neither windowed nor scaled, so results are
    // compared with others from the same table. For 92 samples at 22050 Hz, 3 periods are 3 *
    // 22050 / 92, about 719 Hz.
    std::complex<double> sum;
    for (size_t i = 0; i < table.size(); ++i) {
        sum += double(table[i]) * std::polar(1.0, kTwoPi * periods * i / table.size());
    }
    return std::abs(sum);
}

TEST(SampleTables, ModelsHaveTheirCharacter) {
    // Harmonics are 240 Hz apart: "ah" peaks near 720 Hz, "ee" again near 2400 Hz, and "oo" stays dark.
    EXPECT_GT(partial(ahh_data(), 3), 2 * partial(ahh_data(), 1));
    EXPECT_GT(partial(eee_data(), 10), 2 * partial(eee_data(), 5));
    EXPECT_GT(partial(ooo_data(), 4), 10 * partial(ooo_data(), 10));

    // An impulse holds its first harmonics at nearly equal strength, and nothing above them.
    for (auto [impulse, harmonics] :
         {std::pair{impuls10_data(), 10}, {impuls20_data(), 20}, {impuls40_data(), 40}}) {
        SCOPED_TRACE(harmonics);
        const double first = partial(impulse, 1);
        for (int k = 2; k <= harmonics; ++k) EXPECT_NEAR(partial(impulse, k), first, 0.05 * first) << k;
        // 128 periods in 256 samples is the highest partial that such a table can hold.
        for (int k = harmonics + 1; k <= 128; ++k) EXPECT_LT(partial(impulse, k), 1e-3 * first) << k;
    }

    // The pluck has a sharp peak: six bins lower the strength is less than a fifth.
    EXPECT_GT(partial(mandpluk_data(), 100), 5 * partial(mandpluk_data(), 94));
    // The marimba strike has no such peak in its low bins: those from 2 to 59 have more than half
    // the strength of bin 1.
    for (int bin = 2; bin < 60; ++bin)
        EXPECT_GT(2 * partial(marmzil1_data(), bin), partial(marmzil1_data(), 1));

    // A reader holds the last sample of a sound that has ended.
    for (TableSamples once : {marmzil1_data(), mand1_data(), mandpluk_data(), dope_data(), glot_pop_data()}) {
        EXPECT_EQ(once.back(), 0);
    }

    // Equal tables give the same sum to the last bit, and a set keeps equal values once, so 12
    // entries mean that no two bodies are copies.
    std::set<double> bodies;
    for (int place = 1; place <= kMandolinBodies; ++place) bodies.insert(partial(mand_data(place), 20));
    EXPECT_EQ(bodies.size(), 12u);
}

}  // namespace
}  // namespace murvo
