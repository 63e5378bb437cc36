/*
 * Checks what wavetables hold after they are filled from lists of numbers, and how they are read.
 * A list goes in through filled, which makes a fresh table, and holds compares the entries, read
 * back through tick, with a formula. Where a table scales itself to a peak of 1, normalized does
 * the same to the formula, or the formula is written already scaled. Some tests call coefs again
 * on one table, to see what survives a second list or a refused one.
 */
#include "ugen/oscillators/wavetable.h"

#include <functional>

#include "support/captured_output.h"
#include "ugen/ticks.h"

namespace murvo::test {
namespace {

using List = std::vector<double>;
constexpr int kSize = GenX::kSize;

template <class Table>
Table filled(const List& values) {
    Table table;
    table.coefs(values);
    return table;
}

double entry(const GenX& table, int i) {
    return table.tick(static_cast<float>(i) / kSize);
}

/// Whether every entry is the formula's value for its number.
testing::AssertionResult holds(const GenX& table, const std::function<double(double)>& formula) {
    for (int i = 0; i < kSize; ++i) {
        // Written as a negated less-than so that a NaN entry fails; a plain test for too large a
        // difference would let it pass.
        if (!(std::fabs(entry(table, i) - formula(i)) < 1e-9)) {
            return testing::AssertionFailure()
                   << "entry " << i << " is " << entry(table, i) << ", not " << formula(i);
        }
    }
    return testing::AssertionSuccess();
}

std::function<double(double)> normalized(const std::function<double(double)>& formula) {
    double peak = 0;
    for (int i = 0; i < kSize; ++i) peak = std::max(peak, std::fabs(formula(i)));
    return [=](double i) { return formula(i) / peak; };
}

double partial(double i, double period, double degrees = 0) {
    return std::sin(kTwoPi * (i / period + degrees / 360));
}

TEST(Wavetable, InputReadsOnePeriodAndLookupReadsEndToEnd) {
    const auto ramp = filled<WarpTable>({1, 1});
    EXPECT_DOUBLE_EQ(ramp.tick(-0.5f), 2048.0 / 4095);
    // Three quarters of the way from the last entry, 1, round to the first, 0: 1 - 0.75 = 0.25.
    EXPECT_DOUBLE_EQ(ramp.tick(4095.75f / kSize), 0.25);
    EXPECT_EQ(ramp.tick(1), 0);
    EXPECT_NEAR(ramp.lookup(-0.3), 0.3, 1e-12);
    EXPECT_EQ(ramp.lookup(1), 1);
    // Position 2 * 4095 = 8190 wraps round 4096 entries to 4094.
    EXPECT_NEAR(ramp.lookup(2), 4094.0 / 4095, 1e-12);
}

TEST(Wavetable, Segments) {
    const auto triangle = [](double i) { return 1 - std::fabs(i - 2048) / 2048; };
    EXPECT_TRUE(holds(filled<Gen7>({0, 0.5, 3, 0.5, 0}), triangle));
    EXPECT_TRUE(holds(filled<Gen7>({0, 0.5, 3, 0.5, 0, /* no value follows */ -1}), triangle));
    EXPECT_TRUE(holds(filled<Gen5>({1, 1, 0}), [](double i) { return std::pow(1e-6, i / kSize); }));
    // Rises from 1 to 4 over 1024 entries and falls towards 2 over the next 1024; dividing by the
    // peak of 4 makes that 0.25, 1 and 0.5, and the uncovered half stays 0.
    EXPECT_TRUE(holds(filled<Gen5>({1, 0.25, 4, 0.25, 2}), [](double i) {
        return i < 1024 ? std::pow(4, i / 1024) / 4 : i < 2048 ? std::pow(0.5, i / 1024 - 1) : 0;
    }));
}

TEST(Wavetable, SegmentsAreClippedToTheTable) {
    // Back by a whole table, then forward by three: the middle third shows.
    EXPECT_TRUE(holds(filled<Gen7>({0, -1, 0, 3, 3}), normalized([](double i) { return 1 + i / kSize; })));
    EXPECT_TRUE(
        holds(filled<Gen5>({1, -1, 1, 3, 8}), normalized([](double i) { return std::exp2(i / kSize); })));
    EXPECT_TRUE(holds(filled<Gen7>({2, 1e15, 0}), [](double) { return 1; }));
}

TEST(Wavetable, Partials) {
    // Triples of frequency ratio, amplitude and degrees are counted from the end of the list, so
    // the odd value at the front is ignored.
    EXPECT_TRUE(holds(filled<Gen9>({/* left over */ 9, 1, 1, 0, 2.5, 0.5, 90}), normalized([](double i) {
                          return partial(i, kSize) + 0.5 * partial(i, kSize / 2.5, 90);
                      })));
    // Periods are whole entries: the third partial gets 4096 / 3 cut to 1365.
    EXPECT_TRUE(holds(filled<Gen10>({1, 0, 0.5}),
                      normalized([](double i) { return partial(i, kSize) + 0.5 * partial(i, 1365); })));
}

TEST(Wavetable, Gen10AddsToItsTableAndRemembersAmplitudes) {
    auto table = filled<Gen10>({0, 2});
    // The first list leaves the second partial at 1 after scaling; this one adds the first partial
    // at 1 and the remembered 2 of the second, hence 1 + 2 = 3.
    table.coefs(List{1});
    EXPECT_TRUE(
        holds(table, normalized([](double i) { return partial(i, kSize) + 3 * partial(i, kSize / 2); })));
}

TEST(Wavetable, OnlyTheFirst99ValuesCount) {
    List values(100, 0.0);
    // The 99th value has period 4096 / 99, cut to 41; the 100th would add one of 40.
    values[98] = values[99] = 1;
    EXPECT_TRUE(holds(filled<Gen10>(values), normalized([](double i) { return partial(i, 41); })));
}

TEST(Wavetable, ChebyshevPolynomials) {
    EXPECT_TRUE(holds(filled<Gen17>({1, 0, 3}), [](double i) {
        const double x = i / 2047.5 - 1;
        return (x + 3 * std::cos(3 * std::acos(x))) / 4;
    }));
}

TEST(Wavetable, Curves) {
    // A line over the first third, a jump, then a curve.
    EXPECT_TRUE(holds(filled<CurveTable>({0, 0, 0, 1, 5, 0, 1, 2, 3, 3, -1}), [](double i) {
        return i < 1365 ? 5 * i / 1365 : 2 - 3 * (1 - std::exp(3 * (i - 1365) / 2730)) / (1 - std::exp(3));
    }));
    EXPECT_TRUE(holds(filled<WarpTable>({2, 1}), [](double i) { return std::exp2(i / 4095) - 1; }));
    EXPECT_TRUE(
        holds(filled<WarpTable>({1, 3}), [](double i) { return (1 + std::cbrt(i / 2047.5 - 1)) / 2; }));
}

TEST(Wavetable, CurveTableRefusesBadListsAndKeepsItsTable) {
    const std::string order = "times must be in ascending order.\n";
    const std::pair<List, std::string> cases[] = {
        {{0, 0, 0, 1},
         "usage: \n size, time1, value1, curvature1, [ timeN-1, valueN-1, curvatureN-1, ] timeN, valueN)\n"},
        {List(770), "too many arguments.\n"},
        {{1, 0, 0, 2, 1}, "first time must be zero.\n"},
        {{0, 0, 0, 2, 0, 0, 1, 0}, order},
        {{0, 0, 0, kNaN, 0, 0, 1, 0}, order},
        {{0, 0, 0, kInfinity, 0}, order},
        {{0, 0, 0, 0, 0}, order},
    };
    auto table = filled<CurveTable>({0, 0, 0, 1, 1});
    for (const auto& [values, message] : cases) {
        CapturedOutput output;
        table.coefs(values);
        EXPECT_EQ(output.err(), "[murvo](via CurveTable): " + message);
        // One table goes through the whole loop, so a refused list that changed anything would
        // show here.
        EXPECT_TRUE(holds(table, [](double i) { return i / 4095; }));
    }
}

TEST(Wavetable, WildValuesLeaveATableThatCanBeFilledAgain) {
    for (const double wild : kWildValues) {
        const List values = {1, wild, 2, wild, wild, 0.5, 1};
        EXPECT_LE(std::fabs(filled<Gen5>(values).lookup(0.3)), 1) << wild;
        EXPECT_LE(std::fabs(filled<Gen7>(values).lookup(0.3)), 1) << wild;
        EXPECT_LE(std::fabs(filled<Gen9>(values).lookup(0.3)), 1) << wild;
        filled<Gen17>(values).lookup(wild);
    }
    for (const double nothing : {0.0, kNaN}) {
        auto table = filled<Gen10>({nothing});
        // Gen10 adds to what it holds, so a NaN left by dividing by a zero or NaN peak would spoil
        // this second fill.
        table.coefs(List{1});
        EXPECT_TRUE(holds(table, [](double i) { return partial(i, kSize); }));
    }
}

}  // namespace
}  // namespace murvo::test
