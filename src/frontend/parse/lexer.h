// Turns source text into tokens, and tells the error reporter where in the text it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "frontend/murvo_operator.h"

namespace murvo {

enum class TokenKind : uint8_t {
    End,
    Ident,
    IntLit,
    FloatLit,
    StrLit,
    Operator,
    /// Set aside for later: no rule of the grammar accepts it.
    Reserved,

    For,
    While,
    Until,
    Repeat,
    Do,
    If,
    Else,
    Break,
    Continue,
    Return,
    Function,
    Public,
    Protected,
    Private,
    Static,
    Pure,
    Class,
    Interface,
    Extends,
    Implements,
    New,
    Spork,
    Typeof,

    Dollar,
    ColonColon,
    Question,
    Colon,
    ComplexOpen,
    PolarOpen,
    PrintOpen,
    PrintClose,
    ParenOpen,
    ParenClose,
    BracketOpen,
    BracketClose,
    BraceOpen,
    BraceClose,
    Comma,
    Semicolon,
    Dot,
    At,
};

struct Token {
    TokenKind kind = TokenKind::End;
    ae_Operator op = ae_op_none;
    /// A name, or what stands between a string's quotes, escapes as written. Points into the source.
    std::string_view text = {};
    int32_t integer = 0;
    double real = 0;
    /// Of the first character, counted from 1 at the start of the text.
    int position = 0;
};

/// An ASCII letter, a digit or the underscore.
bool continues_name(char c);

class Lexer {
public:
    /// The text ends at its first NUL, if it has one.
    explicit Lexer(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    /// The next token, with `EM_tokPos` at its start, or at the last line end in it if a string holds one.
    /// Illegal characters are skipped, and noted for the parser to report.
    Token yylex();
    const std::vector<int>& illegal_characters() const { return illegal_; }

private:
    std::string_view rest() const { return text_.substr(next_); }
    char at(size_t offset) const { return next_ + offset < text_.size() ? text_[next_ + offset] : '\0'; }
    std::string_view take(size_t length);
    std::string_view take_while(bool (*belongs)(char));

    std::optional<Token> token();

    bool skip_blank_or_comment();
    Token word();
    Token number();
    Token integer(std::string_view digits, uint32_t base);
    std::optional<Token> string();
    std::optional<Token> punctuation();

    std::string_view text_;
    size_t next_ = 0;
    /// No quote before this index opens a string. Saves scanning an unclosed one again for each quote in it.
    size_t unclosed_until_ = 0;
    std::vector<int> illegal_;
};

}  // namespace murvo
