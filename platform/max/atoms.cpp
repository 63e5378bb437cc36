/*
 * Turns message text into typed atoms and back. The parser cuts a line at blanks, semicolons and
 * commas, and sorts each unquoted word into integer, real, variable or symbol. The formatter puts
 * its symbols through that same sorting to see which need quotes, so a change to the word rules
 * affects both directions. Symbols live in one table for the whole process, which makes equal
 * names equal pointers.
 */
#include "platform/max/atoms.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

namespace murvo::max {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kWordEnds = " \t\r\n;,";

template <class Number>
std::optional<Number> whole_word_as(std::string_view word) {
    Number number{};
    const auto [end, fault] = std::from_chars(word.begin(), word.end(), number);
    // The number must use up the word, so 12ab is refused. The last test refuses inf and nan,
    // which from_chars reads as floats.
    if (fault != std::errc() || end != word.end() || !std::isfinite(number)) return std::nullopt;
    return number;
}

/// What a word without quotes or backslashes stands for.
t_atom plain_atom(std::string_view word) {
    // The order matters, since 12 would also pass as a real. 1.5 fails here because reading stops
    // at the point, and an integer too big for a long becomes a float.
    if (const auto integer = whole_word_as<long>(word)) return *integer;
    if (const auto real = whole_word_as<float>(word)) return *real;
    if (word.starts_with('$')) {
        // $1 gives variable 1, while a lone $ or $1x falls through and becomes a symbol.
        if (const auto number = whole_word_as<int>(word.substr(1))) return Dollar{*number};
    }
    return gensym(word);
}

char take(std::string_view& text) {
    const char first = text.front();
    text.remove_prefix(1);
    return first;
}

/// Clears `closed` when the text ends inside double quotes.
t_atom take_word(std::string_view& text, bool& closed) {
    std::string word;
    // One quote or backslash anywhere makes the whole word a symbol, so "12" in quotes is not a
    // number.
    bool plain = true, quoted = false;
    while (!text.empty() && (quoted || kWordEnds.find(text.front()) == std::string_view::npos)) {
        const char c = take(text);
        if (c == '"') {
            quoted = !quoted;
            plain = false;
        } else if (c == '\\' && !text.empty()) {
            const char escaped = take(text);
            word += escaped == 'n' ? '\n' : escaped;
            plain = false;
        } else {
            word += c;
        }
    }
    closed &= !quoted;
    return plain ? plain_atom(word) : gensym(word);
}

struct AtomText {
    std::string operator()(long integer) const { return std::to_string(integer); }
    std::string operator()(Semicolon) const { return ";"; }
    std::string operator()(Comma) const { return ","; }
    std::string operator()(Dollar variable) const { return '$' + std::to_string(variable.number); }

    std::string operator()(float real) const {
        char digits[32];
        const std::string text(digits, std::to_chars(digits, std::end(digits), real).ptr);
        // The shortest text of 2.0f is 2, which would be read back as an integer, so it is written
        // as 2.0.
        return whole_word_as<long>(text) ? text + ".0" : text;
    }

    std::string operator()(t_symbol* symbol) const {
        const std::string& name = symbol->name;
        std::string escaped;
        for (const char c : name) {
            if (c == '"' || c == '\\' || c == '\n') escaped += '\\';
            escaped += c == '\n' ? 'n' : c;
        }
        // A symbol goes without quotes when the parser would give the same symbol back. Names such
        // as 12 or $1 need them to keep their kind, and an empty name needs them to be seen at
        // all.
        const bool plain = !name.empty() && escaped == name &&
                           name.find_first_of(kWordEnds) == std::string::npos &&
                           std::holds_alternative<t_symbol*>(plain_atom(name));
        return plain ? name : '"' + escaped + '"';
    }
};

}  // namespace

t_symbol* gensym(std::string_view name) {
    static std::mutex mutex;
    // Nothing is erased, and a map does not move its entries as it grows, so the pointers handed
    // out stay valid.
    static std::map<std::string, t_symbol, std::less<>> symbols;
    const std::scoped_lock lock(mutex);
    auto known = symbols.find(name);
    if (known == symbols.end()) known = symbols.emplace(name, t_symbol{std::string(name)}).first;
    return &known->second;
}

std::vector<t_atom> parse_atoms(std::string_view line, bool* whole) {
    std::vector<t_atom> atoms;
    bool closed = true;
    while (!line.empty()) {
        // The word is known to start with a character that take_word consumes, so every round
        // shortens the line and the loop ends.
        if (kWordEnds.find(line.front()) == std::string_view::npos) {
            atoms.push_back(take_word(line, closed));
        } else if (const char c = take(line); kBlanks.find(c) == std::string_view::npos) {
            atoms.push_back(c == ';' ? t_atom(Semicolon{}) : Comma{});
        }
    }
    if (whole) *whole = closed;
    return atoms;
}

std::string format_atoms(Atoms atoms) {
    std::string line;
    for (const t_atom& atom : atoms) line += (line.empty() ? "" : " ") + std::visit(AtomText{}, atom);
    return line;
}

std::string_view name_of(const t_atom& atom) {
    const auto symbol = std::get_if<t_symbol*>(&atom);
    return symbol ? (*symbol)->name : std::string_view();
}

}  // namespace murvo::max
