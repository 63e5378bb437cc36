/*
 * Reads the directives in a script's comments and compares the expected lines with the printed
 * ones. The constructor goes through the text once and collects patterns with their line numbers.
 * difference() then walks both lists together, using matches() for each pair and skip_to_match()
 * to find where they agree again after a mismatch.
 */
#include "runner/script.h"

#include <algorithm>

#include "support/captured_output.h"

namespace murvo::test {
namespace {

constexpr std::string_view kWildcard = "{*}";
/// How many lines are searched for the point at which the two sides agree again.
constexpr size_t kLookAhead = 50;

/// What follows the marker and one blank.
std::optional<std::string> after(const std::string& line, std::string_view marker) {
    const size_t place = line.find(marker);
    if (place == std::string::npos) return std::nullopt;
    const size_t start = place + marker.size();
    // If the marker ends the line, line[start] is the terminating zero, so the result is an empty
    // string. Further blanks are kept as part of the text.
    return line.substr(start + (line[start] == ' '));
}

struct Skip {
    size_t expected, printed;
};

/// The fewest lines to leave out, from `e` and from `p` on, before a pair matches.
Skip skip_to_match(const std::vector<Expectation>& expected, size_t e,
                   const std::vector<std::string>& printed, size_t p) {
    // Tries all ways to leave out `total` lines before any larger number. For a, b, c against b, c
    // nothing fits at 0; at 1 it first skips a printed line, then the expected "a", and returns
    // {1, 0}.
    for (size_t total = 0; total <= kLookAhead; ++total) {
        for (size_t i = 0, j = total; i <= total; ++i, --j) {
            if (e + i < expected.size() && p + j < printed.size() &&
                matches(expected[e + i].pattern, printed[p + j])) {
                return {i, j};
            }
        }
    }
    // Without a match in reach, all that remains on both sides counts as different.
    return {expected.size() - e, printed.size() - p};
}

}  // namespace

Script::Script(std::string source) : text(std::move(source)) {
    int line_number = 0;
    for (const std::string& line : split_lines(text)) {
        ++line_number;
        if (auto pattern = after(line, "// expect:")) expectations.push_back({line_number, *pattern});
        if (auto number = after(line, "// seconds:")) seconds = std::stod(*number);
        realtime |= after(line, "// realtime").has_value();
        // Lines arrive without trailing blanks, so the blank in this marker means that a reason
        // has to follow.
        silent |= after(line, "// silent: ").has_value();
        needs_device |= after(line, "// needs: ").has_value();
    }
}

bool matches(std::string_view pattern, std::string_view line) {
    const size_t wildcard = pattern.find(kWildcard);
    if (wildcard == std::string_view::npos) return pattern == line;
    if (!line.starts_with(pattern.substr(0, wildcard))) return false;
    // The end of the line is included, so a wildcard can stand for nothing: "a{*}" matches "a".
    for (size_t rest = wildcard; rest <= line.size(); ++rest) {
        if (matches(pattern.substr(wildcard + kWildcard.size()), line.substr(rest))) return true;
    }
    return false;
}

std::string difference(const std::vector<Expectation>& expected, const std::vector<std::string>& printed) {
    std::string report;
    for (size_t e = 0, p = 0; e < expected.size() || p < printed.size();) {
        const Skip skip = skip_to_match(expected, e, printed, p);
        // Nothing to skip means that this pair matches. Otherwise at least one side advances
        // below, so the loop ends.
        if (skip.expected + skip.printed == 0) {
            ++e, ++p;
            continue;
        }
        report += e < expected.size() ? "at line " + std::to_string(expected[e].line_number) + ":\n"
                                      : "at the end:\n";
        for (size_t i = 0; i < skip.expected; ++i) report += "  - " + expected[e++].pattern + '\n';
        for (size_t i = 0; i < skip.printed; ++i) report += "  + " + printed[p++] + '\n';
    }
    return report;
}

}  // namespace murvo::test
