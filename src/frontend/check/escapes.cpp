/*
 * Decodes the escapes of a string literal in one pass from left to right. `escape_str` copies
 * plain characters and hands over to `decode_escape` at each backslash; that function appends one
 * byte and shortens the shared view `rest` by what it used. Single-letter escapes come from a
 * table built at compile time, and octal ones are computed. The text is replaced only once
 * everything has been decoded, so a failure leaves it as it was.
 */
#include "frontend/check/escapes.h"

#include <array>
#include <string_view>

#include "frontend/refuse.h"

namespace murvo {
namespace {

/// The byte that each character stands for after a backslash; 0 for none.
constexpr std::array<char, 256> escape_table() {
    constexpr std::string_view kLetters = "'\"\\abfnrtv", kBytes = "'\"\\\a\b\f\n\r\t\v";
    std::array<char, 256> table{};
    // The two strings are matched by position, so they must keep the same length and order: `n`
    // and the newline byte are both at index 6.
    for (size_t i = 0; i < kLetters.size(); ++i) table[kLetters[i]] = kBytes[i];
    return table;
}
constexpr auto kEscapes = escape_table();

/// Decodes the escape whose backslash came just before `rest`, and moves past it.
bool decode_escape(std::string_view& rest, std::string& out, int line) {
    if (rest.empty()) return refuse(line, "invalid: string ends with escape charactor '\\'");
    if (rest[0] == 'x') return refuse(line, "hex escape sequence not (yet) supported (use octal!)");
    if (const char escaped = kEscapes[static_cast<unsigned char>(rest[0])]) {
        out += escaped;
        rest.remove_prefix(1);
        return true;
    }

    const std::string_view start = rest.substr(0, 3);
    const std::string_view digits = start.substr(0, start.find_first_not_of("01234567"));
    if (digits.empty()) return refuse(line, "unrecognized escape sequence '\\%s'", rest.substr(0, 1));
    // Octal needs three digits, except for a lone `0`. So `\101` gives 1, then 8, then 65, which
    // is `A`, while `\12` followed by a letter is refused.
    if (digits.size() < 3 && digits != "0")
        return refuse(line, "malformed octal escape sequence '\\%s'", start);
    int byte = 0;
    for (const char digit : digits) byte = byte * 8 + (digit - '0');
    out += static_cast<char>(byte);
    rest.remove_prefix(digits.size());
    return true;
}

}  // namespace

bool escape_str(std::string& text, int line) {
    std::string decoded;
    // `rest` points into `text`, so `text` must not change until the loop is over.
    for (std::string_view rest = text; !rest.empty();) {
        const char c = rest.front();
        rest.remove_prefix(1);
        if (c != '\\') {
            decoded += c;
        } else if (!decode_escape(rest, decoded, line)) {
            return false;
        }
    }
    text = std::move(decoded);
    return true;
}

}  // namespace murvo
