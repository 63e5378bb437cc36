/*
 * Formats, parses, trims and splits text, keeping numbers independent of the host's locale.
 * Formatted output ends in `vformat`, which, like `parse_float`, holds a `PlainLocale` while the C
 * library works, so the decimal mark is a point on both ways. The trims and case changes return
 * new strings, while `unify_line_breaks` rewrites the caller's buffer.
 */
#include "base/util_string.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace murvo {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr unsigned kMaxDecimals = 32;

/// Puts the calling thread into the "C" locale for as long as it lives.
class PlainLocale {
public:
    PlainLocale() : previous_(uselocale(plain())) {}
    ~PlainLocale() { uselocale(previous_); }

private:
    static locale_t plain() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
        return locale;
    }

    locale_t previous_;
};

std::string shift_letters(std::string_view text, char from, char to) {
    std::string result(text);
    for (char& c : result) {
        if (c >= from && c <= from + ('z' - 'a')) c = static_cast<char>(c - from + to);
    }
    return result;
}

}  // namespace

std::string vformat(const char* pattern, va_list values) {
    const PlainLocale locale;
    char brief[256];
    va_list first_try;
    // `vsnprintf` uses up the list it is given, so the first try takes a copy and `values` stays
    // fresh for the second pass.
    va_copy(first_try, values);
    const size_t length = std::max(0, std::vsnprintf(brief, sizeof brief, pattern, first_try));
    va_end(first_try);
    // 255 characters still fit beside the terminator; 256 need the second pass. An output error
    // counts as length 0 and gives an empty string.
    if (length < sizeof brief) return {brief, length};

    std::string text(length, '\0');
    std::vsnprintf(text.data(), length + 1, pattern, values);
    return text;
}

std::string format(const char* pattern, ...) {
    va_list values;
    va_start(values, pattern);
    std::string text = vformat(pattern, values);
    va_end(values);
    return text;
}

std::optional<int> leading_number(const std::string& text) {
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return std::clamp<long>(number, INT_MIN, INT_MAX);
}

std::string itoa(long n) {
    return std::to_string(n);
}

std::string ftoa(double x, unsigned decimals) {
    // The cap comes before the cast, as a huge count could become a negative precision, which
    // `printf` ignores.
    return format("%.*f", static_cast<int>(std::min(decimals, kMaxDecimals)), printable(x));
}

double parse_float(const std::string& text) {
    const PlainLocale locale;
    return std::strtod(text.c_str(), nullptr);
}

std::string ltrim(std::string_view text) {
    return std::string(text.substr(std::min(text.find_first_not_of(kBlanks), text.size())));
}

std::string rtrim(std::string_view text) {
    // For blanks alone the search gives `npos`, and adding 1 wraps to 0, so the result is empty.
    return std::string(text.substr(0, text.find_last_not_of(kBlanks) + 1));
}

size_t unify_line_breaks(std::span<char> text) {
    size_t kept = 0;
    bool after_return = false;
    for (const char c : text) {
        // "a\r\nb\rc" becomes "a\nb\nc", 6 characters to 5. `kept` never passes the character
        // being read, so nothing unread is overwritten.
        if (c != '\n' || !after_return) text[kept++] = c == '\r' ? '\n' : c;
        after_return = c == '\r';
    }
    return kept;
}

std::string trim(std::string_view text) {
    return ltrim(rtrim(text));
}

std::string toupper(std::string_view text) {
    return shift_letters(text, 'a', 'A');
}

std::string tolower(std::string_view text) {
    return shift_letters(text, 'A', 'a');
}

bool extract_args(std::string_view token, std::string& filename, std::vector<std::string>& args) {
    const std::string text = trim(token);
    filename.clear();
    args.clear();
    if (text.starts_with(':')) return false;

    std::string piece;
    // The swap leaves `piece` empty for the next round. "a::b" gives the arguments "" and "b", but
    // "a:" gives none.
    const auto end_piece = [&] { (filename.empty() ? filename : args.emplace_back()).swap(piece); };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':') {
            end_piece();
        } else {
            // A backslash at the very end looks at the string's terminator, so it is kept as a
            // plain character.
            if (text[i] == '\\' && text[i + 1] == ':') ++i;
            piece += text[i];
        }
    }
    if (!piece.empty()) end_piece();
    return true;
}

}  // namespace murvo
