// Text helpers. Numbers are printed the same way whatever locale the host has chosen.
#pragma once

#include <cmath>
#include <cstdarg>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace murvo {

/// `printf` into a string of any length.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);
[[gnu::format(printf, 1, 0)]] std::string vformat(const char* pattern, va_list values);

/// Drops the sign of a NaN, which the C library would print as "-nan".
inline double printable(double x) {
    return std::isnan(x) ? std::fabs(x) : x;
}

/// The decimal integer that the text starts with, after any blanks and sign, limited to the range of an int.
std::optional<int> leading_number(const std::string& text);

std::string itoa(long n);
/// Fixed-point notation with at most 32 decimals.
std::string ftoa(double x, unsigned decimals);
/// The number that the text starts with, as `atof` reads it; 0 when there is none.
double parse_float(const std::string& text);

// Only the space and the tab are blanks, and only the ASCII letters have a case.
std::string ltrim(std::string_view text);
std::string rtrim(std::string_view text);
std::string trim(std::string_view text);
std::string toupper(std::string_view text);
std::string tolower(std::string_view text);

/// Turns both CR LF and a lone CR into LF, in place. Gives the length of the text that is left.
size_t unify_line_breaks(std::span<char> text);

/// Splits "file:arg:arg", in which "\:" stands for a colon. Refuses a token that starts with a separator.
bool extract_args(std::string_view token, std::string& filename, std::vector<std::string>& args);

}  // namespace murvo
