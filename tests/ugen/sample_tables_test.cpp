#include "ugen/tables/sample_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
}  // namespace murvo
