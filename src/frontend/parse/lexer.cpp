/*
 * Cuts a source text into tokens, one for each call of `yylex`. Blanks and comments are skipped
 * first, then the next character or two decide whether a word, a number, a string or punctuation
 * is read. `next_` is the shared read position, and text is consumed through `take` so that line
 * ends are counted. A reader that finds no token must consume nothing, because `yylex` then
 * records one illegal character and steps over it. Token texts are slices of the source or of the
 * spelling tables, not copies.
 */
#include "frontend/parse/lexer.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

using enum TokenKind;

struct Spelling {
    std::string_view text;
    TokenKind kind;
};

// The order of entries is free, since `punctuation` picks the longest match: "::" wins over ":"
// and "#(" over "#".
constexpr Spelling kPunctuation[] = {
    {"$", Dollar},      {"::", ColonColon},  {"?", Question},     {":", Colon},      {"#(", ComplexOpen},
    {"%(", PolarOpen},  {"<<<", PrintOpen},  {">>>", PrintClose}, {"(", ParenOpen},  {")", ParenClose},
    {"[", BracketOpen}, {"]", BracketClose}, {"{", BraceOpen},    {"}", BraceClose}, {",", Comma},
    {";", Semicolon},   {".", Dot},          {"@", At},           {"#", Reserved},   {"=", Reserved},
    {"@@", Reserved},
};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_octal_digit(char c) {
    return c >= '0' && c <= '7';
}

bool is_hex_digit(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_integer_suffix(char c) {
    return c == 'u' || c == 'U' || c == 'l' || c == 'L';
}

bool starts_name(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

double read_float(std::string_view text) {
    double value = 0;
    if (std::from_chars(text.begin(), text.end(), value).ec == std::errc::result_out_of_range) {
        // `from_chars` reports too large and too small alike and leaves `value` untouched. A
        // nonzero digit before the point means too large; in "000.00…1" the first character that
        // is not a zero is the point, so the result is 0. The text must contain a point, as
        // `number` ensures.
        const bool huge = text[text.find_first_not_of('0')] != '.';
        return huge ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return value;
}

/// The kind of a word: a keyword's, or a name's.
TokenKind word_kind(std::string_view word) {
    const auto is = [&](std::string_view keyword) { return word == keyword; };
    // A keyword is found only under the case of its own length.
    switch (word.size()) {
    case 2: return is("do") ? Do : is("if") ? If : Ident;
    case 3: return is("for") ? For : is("new") ? New : is("fun") ? Function : Ident;
    case 4: return is("else") ? Else : is("pure") ? Pure : Ident;
    case 5:
        return is("while")   ? While
               : is("until") ? Until
               : is("class") ? Class
               : is("spork") ? Spork
               : is("break") ? Break
               : is("const") ? Reserved
                             : Ident;
    case 6:
        return is("repeat")   ? Repeat
               : is("typeof") ? Typeof
               : is("public") ? Public
               : is("static") ? Static
               : is("return") ? Return
                              : Ident;
    case 7: return is("private") ? Private : is("extends") ? Extends : Ident;
    case 8: return is("function") ? Function : is("continue") ? Continue : Ident;
    case 9: return is("interface") ? Interface : is("protected") ? Protected : Ident;
    case 10: return is("implements") ? Implements : Ident;
    default: return Ident;
    }
}

}  // namespace

bool continues_name(char c) {
    return starts_name(c) || is_digit(c);
}

Token Lexer::yylex() {
    while (next_ < text_.size()) {
        // Positions count from 1, so the first character of the text is at 1.
        const int start = static_cast<int>(next_) + 1;
        EM_tokPos = start;
        if (skip_blank_or_comment()) continue;
        if (std::optional<Token> found = token()) {
            // `EM_tokPos` may have moved on by now, because a string can contain line ends; the
            // token is placed where it began.
            found->position = start;
            return *found;
        }
        illegal_.push_back(EM_tokPos);
        ++next_;
    }
    return {.position = EM_tokPos};
}

std::optional<Token> Lexer::token() {
    // Numbers are tried before punctuation, so ".5" is a float while the point in "a.b" is a
    // `Dot`.
    if (starts_name(at(0))) return word();
    if (is_digit(at(0)) || (at(0) == '.' && is_digit(at(1)))) return number();
    return at(0) == '"' ? string() : punctuation();
}

/// Moves past some characters, counting the line ends among them. After a line end `EM_tokPos` stays at it,
/// so an error at the end of a text whose last line is a comment points at that line's end.
std::string_view Lexer::take(size_t length) {
    // `substr` cuts the length off at the end of the text, so callers may ask for more than is
    // left.
    const std::string_view taken = text_.substr(next_, length);
    for (const char c : taken) {
        ++next_;
        if (c != '\n') continue;
        EM_tokPos = static_cast<int>(next_);
        EM_newline();
    }
    return taken;
}

std::string_view Lexer::take_while(bool (*belongs)(char)) {
    size_t length = 0;
    while (belongs(at(length))) ++length;
    return take(length);
}

bool Lexer::skip_blank_or_comment() {
    // The caller must make sure that some text is left, since its first character is read
    // unchecked.
    const std::string_view text = rest();
    if (text[0] == ' ' || text[0] == '\t' || text[0] == '\n') {
        take(1);
    } else if (text.starts_with("\r\n")) {
        take(2);
    } else if (text.starts_with("//") || text.starts_with("<--")) {
        // Takes the character that ended the comment too. After "\r" the "\n" of the pair is left
        // for the next round, which counts the line.
        take(std::min(text.find_first_of("\n\r\xff"), text.size()) + 1);
    } else if (text.starts_with("/*")) {
        size_t end = 2;
        while (end < text.size() && text[end] != '\xff' && text.substr(end, 2) != "*/") ++end;
        take(end + (at(end) == '*' ? 2 : 1));
    } else {
        return false;
    }
    return true;
}

Token Lexer::word() {
    const std::string_view name = take_while(continues_name);
    return {.kind = word_kind(name), .text = name};
}

Token Lexer::number() {
    // The prefix counts only with a digit behind it: "0x1F" is 31, but "0xg" gives the integer 0
    // and then the name "xg". Likewise "0c17" is 15, whereas "017" is decimal 17.
    if (at(0) == '0' && (at(1) == 'x' || at(1) == 'X') && is_hex_digit(at(2))) {
        take(2);
        return integer(take_while(is_hex_digit), 16);
    }
    if (at(0) == '0' && (at(1) == 'c' || at(1) == 'C') && is_octal_digit(at(2))) {
        take(2);
        return integer(take_while(is_octal_digit), 8);
    }
    const size_t start = next_;
    const std::string_view digits = take_while(is_digit);
    if (at(0) != '.') return integer(digits, 10);
    take(1);
    take_while(is_digit);
    // The slice spans both runs of digits and the point, either run possibly empty, as in "3." or
    // ".5". There is no exponent: "1.5e3" gives 1.5 and the name "e3".
    return {.kind = FloatLit, .real = read_float(text_.substr(start, next_ - start))};
}

/// What does not fit into 32 bits wraps.
Token Lexer::integer(std::string_view digits, uint32_t base) {
    uint32_t value = 0;
    // Setting bit 0x20 turns a capital letter into a small one, so "fF" gives 15 * 16 + 15 = 255.
    for (const char c : digits) value = value * base + (is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    // Suffixes are dropped without effect on the value or the kind: "10UL" is 10.
    take_while(is_integer_suffix);
    return {.kind = IntLit, .integer = static_cast<int32_t>(value)};
}

std::optional<Token> Lexer::string() {
    // An earlier scan has already run up to this point without finding a closing quote, so quotes
    // before it are turned down without another scan.
    if (next_ < unclosed_until_) return std::nullopt;
    size_t end = 1;
    // A backslash is stepped over together with the character after it, so an escaped quote does
    // not end the string. A plain line end may stand inside a string, but one right after a
    // backslash may not.
    for (; at(end) != '"'; end += at(end) == '\\' ? 2 : 1) {
        if (at(end) == '\0' || (at(end) == '\\' && at(end + 1) == '\n')) {
            unclosed_until_ = next_ + end;
            return std::nullopt;
        }
    }
    // Drops the quotes and leaves escapes undecoded. For "ab" in quotes `end` is 3: four
    // characters are taken and the two from index 1 are kept.
    return Token{.kind = StrLit, .text = take(end + 1).substr(1, end - 1)};
}

/// The longest operator or punctuation mark with which the text goes on.
std::optional<Token> Lexer::punctuation() {
    const std::string_view text = rest();
    Token longest;
    const auto consider = [&](std::string_view spelling, TokenKind kind, ae_Operator op) {
        // Only a strictly longer spelling replaces the match, so of two equal ones the first
        // considered stays, and `kPunctuation` goes before the operators.
        if (spelling.size() > longest.text.size() && text.starts_with(spelling))
            longest = {kind, op, spelling};
    };
    for (const auto& [spelling, kind] : kPunctuation) consider(spelling, kind, ae_op_none);
    // An operator whose code lies outside this range is not recognised unless it is considered
    // separately, as "!=>" is below.
    for (int code = ae_op_plus; code <= ae_op_arrow_right; ++code) {
        const auto op = static_cast<ae_Operator>(code);
        if (op != ae_op_none && op2str(op)[0] == text[0]) consider(op2str(op), Operator, op);
    }
    consider("!=>", Operator, ae_op_unmurvo);

    if (longest.text.empty()) return std::nullopt;
    take(longest.text.size());
    return longest;
}

}  // namespace murvo
