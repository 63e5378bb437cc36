/*
 * Builds the built-in tables on first use and finds them by name. make_table puts a computed sine
 * or a stored sample set into the common form, with its peak measured and its first sample
 * repeated at the end. all_tables keeps the result, and because that vector is neither changed nor
 * freed, the pointers that find_wave_table gives out stay valid.
 */
#include "toolkit/files/wave_table.h"

#include <algorithm>
#include <string>

#include "base/numeric.h"
#include "ugen/tables/sample_tables.h"

namespace murvo::zil {

namespace {

struct NamedTable {
    std::string name;
    WaveTable table;
};

NamedTable make_table(std::string_view name, std::vector<double> samples, double rate) {
    double peak = 0.0;
    for (double sample : samples) peak = std::max(peak, std::fabs(sample));
    samples.push_back(samples.front());
    return {std::string("special:").append(name), {std::move(samples), rate, peak}};
}

std::vector<NamedTable> make_tables() {
    std::vector<double> sine(1024);
    // One period in 1024 steps, so entry 256 holds the positive peak.
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = kTableFullScale * std::sin(kTwoPi * i / sine.size());

    std::vector<NamedTable> tables{make_table("sinewave", std::move(sine), 22050)};
    for (const SampleTable& stored : sample_tables()) {
        const TableSamples data = stored.data();
        // The set stored as "ahh" is found as "special:aah".
        const std::string_view name = stored.name == "ahh" ? "aah" : stored.name;
        tables.push_back(make_table(name, {data.begin(), data.end()}, stored.rate));
    }
    return tables;
}

const std::vector<NamedTable>& all_tables() {
    // Never freed: the host may still be pulling audio while the process exits.
    static const auto& tables = *new std::vector(make_tables());
    return tables;
}

}  // namespace

void prepare_wave_tables() {
    all_tables();
}

const WaveTable* find_wave_table(std::string_view path) {
    for (const auto& [name, table] : all_tables()) {
        if (path.find(name) != path.npos) return &table;
    }
    return nullptr;
}

}  // namespace murvo::zil
