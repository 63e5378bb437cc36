// The list of the sample tables, and those that follow from a formula.
#include "ugen/tables/sample_tables.h"

#include "ugen/tables/table_builder.h"

namespace murvo {

using namespace tables;

namespace {

constexpr SampleTable kSampleTables[] = {
    {"ahh", kTableRate, ahh_data},
    {"britezil", kTableRate, britezil_data},
    {"dope", kTableRate, dope_data},
    {"eee", kTableRate, eee_data},
    {"fwavblnk", kTableRate, fwavblnk_data},
    {"halfwave", kTableRate, halfwave_data},
    {"impuls10", kTableRate, impuls10_data},
    {"impuls20", kTableRate, impuls20_data},
    {"impuls40", kTableRate, impuls40_data},
    {"mand1", kTableRate, mand1_data},
    {"mandpluk", kTableRate, mandpluk_data},
    {"marmzil1", kTableRate, marmzil1_data},
    {"ooo", kTableRate, ooo_data},
    {"peksblnk", kTableRate, peksblnk_data},
    {"ppksblnk", kTableRate, ppksblnk_data},
    {"silence", kTableRate, silence_data},
    {"sineblnk", kTableRate, sineblnk_data},
    {"snglpeak", kTableRate, snglpeak_data},
    {"twopeaks", kTableRate, twopeaks_data},
    {"glot_pop", kGlottalRate, glot_pop_data},
    {"glot_ahh", kGlottalRate, glot_ahh_data},
    {"glot_eee", kGlottalRate, glot_eee_data},
    {"glot_ooo", kGlottalRate, glot_ooo_data},
};

// The shapes take a phase from 0 up to 1.
using Shape = double(double);

double sine(double phase) {
    return std::sin(kTwoPi * phase);
}

/// A sine whose humps are narrowed to peaks.
double peaks(double phase) {
    return std::pow(sine(phase), 5);
}

template <Shape shape>
double rectified(double phase) {
    return std::fabs(shape(phase));
}

template <Shape shape>
double first_half(double phase) {
    return phase < 0.5 ? shape(phase) : 0;
}

/// The whole shape in the first half of the period, and a blank in the second.
template <Shape shape>
double then_blank(double phase) {
    return phase < 0.5 ? shape(2 * phase) : 0;
}

/// The first harmonics of a pulse train, in cosine phase and of equal strength.
template <int Harmonics>
Loop impulse(size_t) {
    Loop loop;
    for (int k = 1; k <= Harmonics; ++k) loop.push_back({k, 1.0 / Harmonics, kPi / 2});
    return loop;
}

template <Shape shape>
TableSamples one_period() {
    static const Table<256> table(shape);
    return table;
}

}  // namespace

std::span<const SampleTable> sample_tables() {
    return kSampleTables;
}

// clang-format off
TableSamples fwavblnk_data() { return one_period<then_blank<rectified<sine>>>(); }
TableSamples halfwave_data() { return one_period<first_half<sine>>(); }
TableSamples peksblnk_data() { return one_period<then_blank<peaks>>(); }
TableSamples ppksblnk_data() { return one_period<then_blank<rectified<peaks>>>(); }
TableSamples sineblnk_data() { return one_period<then_blank<sine>>(); }
TableSamples sinewave_data() { return one_period<sine>(); }
TableSamples snglpeak_data() { return one_period<first_half<peaks>>(); }
TableSamples twopeaks_data() { return one_period<peaks>(); }
// clang-format on

TableSamples impuls10_data() {
    static const Table<256> table(impulse<10>, {-9116, 32767, {32767, 32390, 31266}});
    return table;
}

TableSamples impuls20_data() {
    static const Table<256> table(impulse<20>, {-8128, 32767, {32767, 31370, 27378}});
    return table;
}

TableSamples impuls40_data() {
    static const Table<256> table(impulse<40>, {-6867, 32767, {32767, 27563, 14850}});
    return table;
}

TableSamples silence_data() {
    static const Table<224> table([](double) { return 0.0; });
    return table;
}

}  // namespace murvo
