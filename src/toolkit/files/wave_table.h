// The built-in tables in the form that the readers play: made once, and shared by every reader.
#pragma once

#include <string_view>
#include <vector>

namespace murvo::zil {

struct WaveTable {
    /// In the range of 16-bit samples. The first is repeated after the last, for interpolation.
    std::vector<double> samples;
    double rate = 0.0;  ///< frames per second
    double peak = 0.0;  ///< the largest magnitude

    size_t frames() const { return samples.size() - 1; }
};

/// The first table whose name, with "special:" before it, stands anywhere in the path; null when none does.
const WaveTable* find_wave_table(std::string_view path);

/// Makes the tables now, which would otherwise hold up the audio thread when it first looks for one.
void prepare_wave_tables();

}  // namespace murvo::zil
