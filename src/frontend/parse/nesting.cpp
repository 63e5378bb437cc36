// A bound on the levels of nesting that the parser reaches in a text, found from its tokens alone.
//
// The parser opens a level in eight places: at the bracket of a group, of a call, of a list and of each pair
// in a run of subscripts; at a prefix operator, `new`, `spork` or `typeof`; at a `?`; at a statement that
// holds statements; and at a class. The count opens one wherever the parser may, and closes it only where the
// parser certainly has, so that it never falls short: a bracket's at its closer, an operator's at the first
// token that ends every operand, a choice's at the end of its list, and a statement's at the end of a
// statement that no `else` or `while` goes on with. The tokens are read here as the lexer reads them, in one
// quick pass that builds nothing: the count must cost little beside the parse that it saves.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/murvo_parse.h"
#include "frontend/parse/lexer.h"

namespace murvo {
namespace {

using enum TokenKind;

/// What is open between a pair of brackets, or in the whole text.
struct Frame {
    TokenKind closer = End;
    /// The levels of the bracket itself: 1, none for a brace or parenthesis that the parser takes as part of
    /// a statement, a class or a function, and the count of the pairs so far in a run of subscripts.
    int own = 0;
    /// Statements are parsed here, rather than an expression.
    bool statements = false;
    /// The parentheses of a statement's condition or loop control.
    bool condition = false;
    /// The body of a `spork ~ {`, which ends an operand rather than a statement.
    bool operand_body = false;
    /// Statements, classes, operators and choices that are open in this frame.
    int statement_levels = 0;
    int operand_levels = 0;
    int choice_levels = 0;
    /// Choices that wait for their `:`, and loops `do` that wait for their `while` or `until`.
    int open_choices = 0;
    int open_dos = 0;

    int levels() const { return own + statement_levels + operand_levels + choice_levels; }
};

/// A token as far as the count needs it.
struct Piece {
    TokenKind kind = End;
    ae_Operator op = ae_op_none;
};

/// What each character can be the start of, or a part of.
enum CharClass : uint8_t { Other, Blank, Name, Digit };

constexpr std::array<CharClass, 256> kClasses = [] {
    std::array<CharClass, 256> classes{};
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = classes[c - 'a' + 'A'] = Name;
    classes['_'] = Name;
    for (int c = '0'; c <= '9'; ++c) classes[c] = Digit;
    classes[' '] = classes['\t'] = classes['\n'] = Blank;
    return classes;
}();

CharClass class_of(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

bool is_digit(char c) {
    return class_of(c) == Digit;
}

bool continues_word(char c) {
    return class_of(c) == Name || class_of(c) == Digit;
}

/// The tokens of a text as the lexer reads them, with only their kind and operator: a quick pass that leaves
/// the error reporter alone. It skips what the lexer skips, in the same way, so that nothing that the parser
/// sees is hidden from the count.
class Tokens {
public:
    explicit Tokens(std::string_view text)
        : text_(text.substr(0, text.find('\0'))), carriage_return_(find('\r', 0)), ff_(find('\xff', 0)) {}

    Piece next() {
        while (next_ < text_.size()) {
            const char c = text_[next_];
            if (class_of(c) == Blank) {
                skip_spaces();
                while (++next_ < text_.size() && class_of(text_[next_]) == Blank) {
                }
            } else if (class_of(c) == Name) {
                const size_t start = next_;
                while (continues_word(at(0))) ++next_;
                return {word_kind(text_.substr(start, next_ - start))};
            } else if (class_of(c) == Digit || (c == '.' && is_digit(at(1)))) {
                return number();
            } else if ((c != '\r' && c != '/' && c != '<') || !skip_comment()) {
                const Piece piece = c == '"' ? string() : punctuation();
                if (piece.kind != End) return piece;
                // A character that fits no token, as a lone carriage return, is skipped.
                ++next_;
            }
        }
        return {};
    }

private:
    char at(size_t offset) const { return next_ + offset < text_.size() ? text_[next_ + offset] : '\0'; }
    bool ahead(std::string_view spelling, size_t offset = 0) const {
        return next_ + offset <= text_.size() && text_.substr(next_ + offset, spelling.size()) == spelling;
    }
    Piece take(size_t length, TokenKind kind, ae_Operator op = ae_op_none) {
        next_ += length;
        return {kind, op};
    }

    /// A comment, or a carriage return that ends a line. Each ends after its first end of line, or at a
    /// character 0xff.
    bool skip_comment() {
        if (ahead("\r\n")) {
            next_ += 2;
        } else if (ahead("//") || ahead("<--")) {
            next_ = std::min({find('\n', next_), next_of('\r', carriage_return_), next_of('\xff', ff_)}) + 1;
        } else if (ahead("/*")) {
            const size_t close = std::min(text_.find("*/", next_ + 2), text_.size());
            const size_t stop = next_of('\xff', ff_);
            next_ = stop < close ? stop + 1 : close + 2;
        } else {
            return false;
        }
        next_ = std::min(next_, text_.size());
        return true;
    }

    /// The index of the first `wanted` from `from` on, or the end.
    size_t find(char wanted, size_t from) const {
        const void* found = std::memchr(text_.data() + from, wanted, text_.size() - from);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
    }

    /// The same from the token ahead on, where `found` is the last one found: looked for again only once
    /// passed, so that the text is searched for it once in all.
    size_t next_of(char wanted, size_t& found) const {
        if (found < next_) found = find(wanted, next_);
        return found;
    }

    /// Moves over spaces eight at a time, as indentation has many.
    void skip_spaces() {
        constexpr uint64_t kEightSpaces = 0x2020202020202020;
        uint64_t eight = 0;
        while (next_ + 9 <= text_.size() &&
               (std::memcpy(&eight, text_.data() + next_ + 1, 8), eight == kEightSpaces))
            next_ += 8;
    }

    Piece number() {
        const auto skip = [this](bool (*belongs)(char)) {
            while (belongs(at(0))) ++next_;
        };
        const auto is_hex = [](char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
        const auto is_octal = [](char c) { return c >= '0' && c <= '7'; };
        const auto is_suffix = [](char c) { return c == 'u' || c == 'U' || c == 'l' || c == 'L'; };
        if (at(0) == '0' && (at(1) == 'x' || at(1) == 'X') && is_hex(at(2))) {
            next_ += 2;
            skip(is_hex);
        } else if (at(0) == '0' && (at(1) == 'c' || at(1) == 'C') && is_octal(at(2))) {
            next_ += 2;
            skip(is_octal);
        } else {
            skip(is_digit);
            if (at(0) == '.') {
                ++next_;
                skip(is_digit);
                return {FloatLit};
            }
        }
        skip(is_suffix);
        return {IntLit};
    }

    /// A string that is not closed on its line, or a quote inside one, is no token.
    Piece string() {
        if (next_ < unclosed_until_) return {};
        // Most strings hold no backslash, and end at the next quote.
        const size_t quote = find('"', next_ + 1);
        if (quote < text_.size() && !std::memchr(text_.data() + next_, '\\', quote - next_)) {
            next_ = quote + 1;
            return {StrLit};
        }
        size_t end = next_ + 1;
        for (; end < text_.size() && text_[end] != '"'; end += text_[end] == '\\' ? 2 : 1) {
            if (text_[end] == '\\' && end + 1 < text_.size() && text_[end + 1] == '\n') break;
        }
        if (end >= text_.size() || text_[end] != '"') {
            unclosed_until_ = end;
            return {};
        }
        next_ = end + 1;
        return {StrLit};
    }

    /// The longest punctuation mark or operator that the text goes on with.
    Piece punctuation() {
        const auto murvo = [&](ae_Operator plain, ae_Operator with_murvo) {
            return ahead("=>", 1) ? take(3, Operator, with_murvo) : take(1, Operator, plain);
        };
        switch (at(0)) {
        case '$': return take(1, Dollar);
        case ':': return at(1) == ':' ? take(2, ColonColon) : take(1, Colon);
        case '?': return take(1, Question);
        case '#': return at(1) == '(' ? take(2, ComplexOpen) : take(1, Reserved);
        case '%': return at(1) == '(' ? take(2, PolarOpen) : murvo(ae_op_percent, ae_op_percent_murvo);
        case '<':
            if (ahead("<<=>")) return take(4, Operator, ae_op_shift_left_murvo);
            if (ahead("<<<")) return take(3, PrintOpen);
            if (at(1) == '<') return take(2, Operator, ae_op_shift_left);
            if (at(1) == '=') return take(2, Operator, ae_op_le);
            if (at(1) == '-') return take(2, Operator, ae_op_arrow_left);
            return take(1, Operator, ae_op_lt);
        case '>':
            if (ahead(">>=>")) return take(4, Operator, ae_op_shift_right_murvo);
            if (ahead(">>>")) return take(3, PrintClose);
            if (at(1) == '>') return take(2, Operator, ae_op_shift_right);
            if (at(1) == '=') return take(2, Operator, ae_op_ge);
            return take(1, Operator, ae_op_gt);
        case '(': return take(1, ParenOpen);
        case ')': return take(1, ParenClose);
        case '[': return take(1, BracketOpen);
        case ']': return take(1, BracketClose);
        case '{': return take(1, BraceOpen);
        case '}': return take(1, BraceClose);
        case ',': return take(1, Comma);
        case ';': return take(1, Semicolon);
        case '.': return take(1, Dot);
        case '@':
            if (ahead("@=>")) return take(3, Operator, ae_op_at_murvo);
            return at(1) == '@' ? take(2, Reserved) : take(1, At);
        case '=':
            switch (at(1)) {
            case '>': return take(2, Operator, ae_op_murvo);
            case '=': return take(2, Operator, ae_op_eq);
            case '<': return take(2, Operator, ae_op_unmurvo);
            case '^': return take(2, Operator, ae_op_upmurvo);
            default: return take(1, Reserved);
            }
        case '+':
            return at(1) == '+' ? take(2, Operator, ae_op_plusplus) : murvo(ae_op_plus, ae_op_plus_murvo);
        case '-':
            if (at(1) == '-') return take(2, Operator, ae_op_minusminus);
            if (at(1) == '>') return take(2, Operator, ae_op_arrow_right);
            return murvo(ae_op_minus, ae_op_minus_murvo);
        case '*': return murvo(ae_op_times, ae_op_times_murvo);
        case '/': return murvo(ae_op_divide, ae_op_divide_murvo);
        case '&':
            return at(1) == '&' ? take(2, Operator, ae_op_and) : murvo(ae_op_bit_and, ae_op_bit_and_murvo);
        case '|': return at(1) == '|' ? take(2, Operator, ae_op_or) : murvo(ae_op_bit_or, ae_op_bit_or_murvo);
        case '^': return murvo(ae_op_bit_xor, ae_op_bit_xor_murvo);
        case '!':
            if (ahead("!=>")) return take(3, Operator, ae_op_unmurvo);
            return at(1) == '=' ? take(2, Operator, ae_op_neq) : take(1, Operator, ae_op_exclamation);
        case '~': return take(1, Operator, ae_op_tilde);
        default: return {};
        }
    }

    std::string_view text_;
    size_t next_ = 0;
    /// No quote before this index opens a string.
    size_t unclosed_until_ = 0;
    /// The next carriage return and the next character 0xff, which end a comment.
    size_t carriage_return_, ff_;
};

bool is_prefix(ae_Operator op) {
    return op == ae_op_plus || op == ae_op_minus || op == ae_op_times || op == ae_op_tilde ||
           op == ae_op_exclamation || op == ae_op_plusplus || op == ae_op_minusminus;
}

bool opens_statement(TokenKind kind) {
    return kind == If || kind == While || kind == Until || kind == Repeat || kind == Do || kind == For;
}

class NestingBound {
public:
    explicit NestingBound(std::string_view text) : tokens_(text) { frames_.push_back({.statements = true}); }

    int count() {
        next_ = tokens_.next();
        while (next_.kind != End) {
            const Piece token = next_;
            next_ = tokens_.next();
            if (!take(token)) break;
            previous_ = token;
        }
        return deepest_;
    }

private:
    Frame& top() { return frames_.back(); }

    void open(int& levels, int count = 1) {
        levels += count;
        depth_ += count;
        deepest_ = std::max(deepest_, depth_);
    }
    void close(int& levels) {
        depth_ -= levels;
        levels = 0;
    }
    void push(const Frame& frame) {
        frames_.push_back(frame);
        depth_ += frame.own;
        deepest_ = std::max(deepest_, depth_);
    }

    /// Whether the last token completed an operand, so that an operator now is a binary one.
    bool after_operand() const {
        switch (previous_.kind) {
        case Ident:
        case IntLit:
        case FloatLit:
        case StrLit:
        case BracketClose:
        case PrintClose: return true;
        case ParenClose: return !closed_condition_;
        case BraceClose: return closed_operand_body_;
        case Operator: return postfix_step_;
        default: return false;
        }
    }

    /// Ends the statements of the top frame, unless the next token goes on with one of them.
    void end_statement() {
        Frame& frame = top();
        if (next_.kind == Else) return;
        if ((next_.kind == While || next_.kind == Until) && frame.open_dos > 0) return;
        close(frame.statement_levels);
        frame.open_dos = 0;
    }

    /// False at a token that ends the parse.
    bool take(const Piece& token) {
        const bool binary = after_operand();
        closed_condition_ = closed_operand_body_ = postfix_step_ = false;
        Frame& frame = top();
        switch (token.kind) {
        case ParenOpen: {
            const bool condition = opens_statement(previous_.kind);
            push({.closer = ParenClose, .own = condition ? 0 : 1, .condition = condition});
            break;
        }
        case ComplexOpen:
        case PolarOpen: push({.closer = ParenClose, .own = 1}); break;
        case PrintOpen: push({.closer = PrintClose, .own = 1}); break;
        case BracketOpen:
            push({.closer = BracketClose, .own = previous_.kind == BracketClose ? run_ + 1 : 1});
            break;
        case BraceOpen: {
            const bool spork_body = previous_.kind == Operator && previous_.op == ae_op_tilde;
            const bool body = spork_body || previous_.kind == ParenClose || previous_.kind == Else ||
                              previous_.kind == Do || previous_.kind == Ident;
            push({.closer = BraceClose, .own = body ? 0 : 1, .statements = true, .operand_body = spork_body});
            break;
        }
        case ParenClose:
        case BracketClose:
        case PrintClose:
        case BraceClose: {
            // A closer that matches nothing open fits no rule.
            if (frames_.size() == 1 || frame.closer != token.kind) return false;
            const Frame closed = frame;
            depth_ -= closed.levels();
            frames_.pop_back();
            run_ = closed.own;
            closed_condition_ = closed.condition;
            closed_operand_body_ = closed.operand_body;
            if (token.kind == BraceClose && !closed.operand_body && top().statements) end_statement();
            break;
        }
        case Semicolon:
            close(frame.operand_levels);
            close(frame.choice_levels);
            frame.open_choices = 0;
            if (frame.statements) end_statement();
            break;
        case Comma:
            close(frame.operand_levels);
            if (frame.open_choices == 0) close(frame.choice_levels);
            break;
        case Question:
            close(frame.operand_levels);
            ++frame.open_choices;
            open(frame.choice_levels);
            break;
        case Colon:
            close(frame.operand_levels);
            if (frame.open_choices > 0) --frame.open_choices;
            break;
        case Dollar: close(frame.operand_levels); break;
        case Operator:
            if (!binary) {
                // `spork ~` is one operator, and a `<` there opens a type's name, as in `new <Outer.Inner>`.
                if (is_prefix(token.op) && previous_.kind != Spork) open(frame.operand_levels);
                if (token.op == ae_op_lt) in_type_name_ = true;
            } else if (token.op == ae_op_plusplus || token.op == ae_op_minusminus) {
                postfix_step_ = true;
            } else if (token.op == ae_op_gt && in_type_name_) {
                in_type_name_ = false;
            } else {
                close(frame.operand_levels);
            }
            break;
        case New:
        case Spork:
        case Typeof: open(frame.operand_levels); break;
        case Class:
        case Interface: open(frame.statement_levels); break;
        case While:
        case Until:
            // Right after the body of a `do`, this is its condition, at the level of the `do`.
            if (frame.open_dos > 0 && (previous_.kind == Semicolon || previous_.kind == BraceClose)) {
                --frame.open_dos;
                break;
            }
            open(frame.statement_levels);
            break;
        case If:
            // `else if` goes on with its chain at the level of the first `if`.
            if (previous_.kind != Else) open(frame.statement_levels);
            break;
        case Do: ++frame.open_dos; [[fallthrough]];
        case Repeat:
        case For: open(frame.statement_levels); break;
        default: break;
        }
        return true;
    }

    Tokens tokens_;
    Piece previous_, next_;
    std::vector<Frame> frames_;
    int depth_ = 0, deepest_ = 0;
    /// The pairs of the run of subscripts that the last `]` closed.
    int run_ = 0;
    bool closed_condition_ = false, closed_operand_body_ = false, postfix_step_ = false,
         in_type_name_ = false;
};

}  // namespace

int nesting_at_most(std::string_view text) {
    return NestingBound(text).count();
}

}  // namespace murvo
