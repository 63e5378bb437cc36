#include "ugen/tables/sample_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <set>

#include "base/numeric.h"

namespace murvo {
namespace {

TEST(SampleTables, HaveTheirNamesLengthsRatesAndRanges) {
    const struct {
        std::string_view name;
        size_t size;
        int rate;
        float low, high, slack = 0;
    } expected[] = {
        {"ahh", 92, 22050, -7582, 16641},          {"britezil", 2048, 22050, -10096, 10689},
        {"dope", 10240, 22050, -12409, 12858},     {"eee", 92, 22050, -11052, 7501},
        {"fwavblnk", 256, 22050, 0, 32767},        {"halfwave", 256, 22050, 0, 32767},
        {"impuls10", 256, 22050, -9116, 32767, 5}, {"impuls20", 256, 22050, -8128, 32767, 5},
        {"impuls40", 256, 22050, -6867, 32767, 5}, {"mand1", 1024, 22050, -14441, 11806},
        {"mandpluk", 4450, 22050, -30054, 31964},  {"marmzil1", 256, 22050, -11919, 12601},
        {"ooo", 92, 22050, -11927, 11316},         {"peksblnk", 256, 22050, -32768, 32767},
        {"ppksblnk", 256, 22050, 0, 32767},        {"silence", 224, 22050, 0, 0},
        {"sineblnk", 256, 22050, -32768, 32767},   {"snglpeak", 256, 22050, 0, 32767},
        {"twopeaks", 256, 22050, -32768, 32767},   {"glot_pop", 521, 44100, -9297, 15014},
        {"glot_ahh", 992, 44100, -11283, 10863},   {"glot_eee", 992, 44100, -3846, 4963},
        {"glot_ooo", 992, 44100, -6141, 5638},
    };
    ASSERT_EQ(sample_tables().size(), std::size(expected));
    for (size_t i = 0; const SampleTable& table : sample_tables()) {
        const auto& want = expected[i++];
        SCOPED_TRACE(want.name);
        const TableSamples samples = table.data();
        EXPECT_EQ(table.name, want.name);
        EXPECT_EQ(table.rate, want.rate);
        EXPECT_EQ(samples.size(), want.size);
        EXPECT_NEAR(std::ranges::min(samples), want.low, want.slack);
        EXPECT_EQ(std::ranges::max(samples), want.high);
        EXPECT_TRUE(std::ranges::all_of(samples, [](float x) { return x == std::trunc(x); }));
        EXPECT_EQ(samples.data()[samples.size()], 0);
    }
}

TEST(SampleTables, SinglePeriodsFollowTheirFormulas) {
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const double angle = kTwoPi * i / 256;
        double cosines = 0;
        for (int k = 1; k <= 20; ++k) cosines += std::cos(k * angle);
        EXPECT_NEAR(impuls20_data()[i], 32767 * cosines / 20, 1);
        EXPECT_NEAR(sinewave_data()[i], 32767 * std::sin(angle), 1.5);
        EXPECT_NEAR(halfwave_data()[i], i < 128 ? 32767 * std::sin(angle) : 0, 0.5);
        EXPECT_NEAR(fwavblnk_data()[i], i < 128 ? 32767 * std::fabs(std::sin(2 * angle)) : 0, 0.5);
        EXPECT_NEAR(sineblnk_data()[i], i < 128 ? 32767 * std::sin(2 * angle) : 0, 1.5);
    }
    EXPECT_EQ(snglpeak_data()[64], 32767);
    EXPECT_EQ(twopeaks_data()[192], -32768);
}

/// The strength of the partial that has this many periods in the table.
double partial(TableSamples table, int periods) {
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

    EXPECT_GT(partial(mandpluk_data(), 100), 5 * partial(mandpluk_data(), 94));
    for (int bin = 2; bin < 60; ++bin)
        EXPECT_GT(2 * partial(marmzil1_data(), bin), partial(marmzil1_data(), 1));

    // A reader holds the last sample of a sound that has ended.
    for (TableSamples once : {marmzil1_data(), mand1_data(), mandpluk_data(), dope_data(), glot_pop_data()}) {
        EXPECT_EQ(once.back(), 0);
    }

    std::set<double> bodies;
    for (int place = 1; place <= kMandolinBodies; ++place) bodies.insert(partial(mand_data(place), 20));
    EXPECT_EQ(bodies.size(), 12u);
}

}  // namespace
}  // namespace murvo
