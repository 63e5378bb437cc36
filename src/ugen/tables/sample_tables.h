// The built-in sample tables, which paths that contain "special:" name.
//
// A table is synthesised when it is first asked for, on any thread, and never changes or moves afterwards.
// Its values are whole numbers in the range of 16-bit samples. One more value, 0, follows the last.
#pragma once

#include <span>
#include <string_view>

namespace murvo {

using TableSamples = std::span<const float>;

/// What a reader divides by to reach the range -1 to 1.
inline constexpr float kTableFullScale = 32767;

struct SampleTable {
    std::string_view name;  ///< Without "special:".
    int rate;               ///< Hz.
    TableSamples (*data)();
};

/// The tables that a path can name, in the order in which readers try them. Matching is up to the reader:
/// the toolkit spells "ahh" as "aah", and each reader computes a "sinewave" of its own.
std::span<const SampleTable> sample_tables();

// Single periods of 256 samples.
TableSamples fwavblnk_data();
TableSamples halfwave_data();
TableSamples impuls10_data();
TableSamples impuls20_data();
TableSamples impuls40_data();
TableSamples peksblnk_data();
TableSamples ppksblnk_data();
TableSamples sineblnk_data();
TableSamples sinewave_data();
TableSamples snglpeak_data();
TableSamples twopeaks_data();

TableSamples silence_data();

// Voices.
TableSamples ahh_data();
TableSamples eee_data();
TableSamples ooo_data();
TableSamples glot_ahh_data();
TableSamples glot_eee_data();
TableSamples glot_ooo_data();
TableSamples glot_pop_data();
TableSamples dope_data();

// Strings, bodies and strikes.
TableSamples britezil_data();
TableSamples mand1_data();
TableSamples mandpluk_data();
TableSamples marmzil1_data();

inline constexpr int kMandolinBodies = 12;

/// The mandolin's body heard from one of several places, counted from 1. The first is `mand1_data`.
TableSamples mand_data(int place);

}  // namespace murvo
