// A test script, and what its comments say about it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvo::test {

struct Expectation {
    int line_number;
    std::string pattern;
};

struct Script {
    explicit Script(std::string source);

    std::string text;
    /// `// expect: text`: every line that the script prints, in order.
    std::vector<Expectation> expectations;
    /// `// seconds: N`: how much audio is pulled.
    std::optional<double> seconds;
    /// `// realtime`: the run is paced, and ends once all lines have come.
    bool realtime = false;
    /// `// silent: reason`: an example that makes no sound by itself.
    bool silent = false;
    /// `// needs: device`: an example that can only be compiled without its device.
    bool needs_device = false;
};

/// Whether the line equals the pattern, in which `{*}` stands for any text.
bool matches(std::string_view pattern, std::string_view line);

/// The expected lines that did not come ("-") and the printed lines that were not expected ("+"), each
/// with its place in the script. Empty when the two agree.
std::string difference(const std::vector<Expectation>& expected, const std::vector<std::string>& printed);

}  // namespace murvo::test
