/*
 * Turns short texts into tokens and compares them, written out as one line, with what is expected.
 * tokens() drives the lexer to its end through describe(), and then reports the characters that
 * the lexer has only noted as illegal. Those reports go through the shared error module, which
 * also holds the line count, so it is reset before each text, and the tests capture its output to
 * compare the positions.
 */
#include "frontend/parse/lexer.h"

#include <gmock/gmock.h>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "support/captured_output.h"

namespace murvo::test {
namespace {

// The text of a string literal is shown as the lexer leaves it, with its escapes not yet decoded.
std::string describe(const Token& token) {
    switch (token.kind) {
    case TokenKind::Ident: return "name:" + std::string(token.text);
    case TokenKind::IntLit: return std::to_string(token.integer);
    case TokenKind::FloatLit: return ftoa(token.real, 2);
    case TokenKind::StrLit: return '<' + std::string(token.text) + '>';
    case TokenKind::Operator: return op2str(token.op);
    case TokenKind::Reserved: return "reserved";
    default: return std::string(token.text);
    }
}

std::string tokens(std::string_view text) {
    EM_reset("t");
    Lexer lexer(text);
    std::string all;
    // The End token is not shown. Each other token is followed by a space, and rtrim() removes the
    // last.
    for (Token token; (token = lexer.yylex()).kind != TokenKind::End;) all += describe(token) + ' ';
    // The parser reports them so.
    for (const int position : lexer.illegal_characters()) EM_error(position, "illegal token");
    return rtrim(all);
}

TEST(Lexer, TakesTheLongestMatch) {
    const std::pair<std::string, const char*> cases[] = {
        {"for fors fun funny _a1 sizeof", "for name:fors fun name:funny name:_a1 name:sizeof"},
        {">>=> >>>= <<=> <<<< @=>@", ">>=> >>> reserved <<=> <<< < @=> @"},
        {"!=> =< != > =^ a<-b a->b", "=< =< != > =^ name:a <- name:b name:a -> name:b"},
        {"#(%(% ( ::: +++=>", "#( %( % ( :: : ++ +=>"},
        {"@@ # = const", "reserved reserved reserved reserved"},
        {"0x1F 0X1fL 0c17 017 7UL 0x 0c8", "31 31 15 17 7 0 name:x 0 name:c8"},
        {"2147483648 4294967297 0xFFFFFFFFF", "-2147483648 1 -1"},
        {".5 5. 5.e 1.5.5 1e5 a.b", "0.50 5.00 5.00 name:e 1.50 0.50 1 name:e5 name:a . name:b"},
        {std::string(400, '9') + ". 0." + std::string(400, '0') + '1', "inf 0.00"},
        {R"("a\"b" "\\" "// /*")", R"(<a\"b> <\\> <// /*>)"},
        {"1 // a\n2 <--b\r3 //\xff 4 /* \n*/ 5 /*/ 0 */ 6 /*\xff 7 /* 8", "1 2 3 4 5 6 7"},
        {std::string("1 \0 2", 5), "1"},
    };
    const CapturedOutput output;
    for (const auto& [text, expected] : cases) EXPECT_EQ(tokens(text), expected);
    EXPECT_EQ(output.text(), "");
}

TEST(Lexer, NotesAndSkipsIllegalCharactersWhereverLinesHaveEnded) {
    const CapturedOutput output;
    // A carriage return is accepted before a line feed but illegal on its own, and a quote that
    // nothing closes is illegal by itself, so that c becomes a name.
    EXPECT_EQ(tokens("\t`1\r\n'\"a\nb\" \xe9/*\n*/\\ \r\"c\\\n2"), "1 <a\nb> name:c 2");
    std::string expected;
    for (const auto& [line, column] : {std::pair{1, 2}, {2, 1}, {3, 4}, {4, 3}, {4, 5}, {4, 6}, {4, 8}}) {
        expected += format("[t]:line(%d).char(%d): illegal token\n", line, column);
    }
    EXPECT_EQ(output.text(), expected);
    EXPECT_EQ(EM_lineNum, 5);
}

TEST(Operators, HaveTheirTextsAtTheirCodes) {
    // No operator has code 29 or 43. They must still give a text, as op2str() may be asked about
    // any code.
    for (const auto& [code, text] : {std::pair{18, "=>"},
                                     {28, "%=>"},
                                     {36, "=^"},
                                     {37, "spork ~"},
                                     {42, "->"},
                                     {29, "[non-existent operator]"},
                                     {43, "[non-existent operator]"}}) {
        EXPECT_STREQ(op2str(static_cast<ae_Operator>(code)), text);
    }
}

}  // namespace
}  // namespace murvo::test
