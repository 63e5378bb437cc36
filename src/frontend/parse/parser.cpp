/*
 * Runs the parse section by section up to End, and feeds the grammar rules from a window of at
 * most two tokens that is filled on demand.
 */
#include "frontend/parse/parser.h"

namespace murvo {

a_Program Parser::program() {
    auto program = std::make_unique<a_Program_>();
    do {
        program->sections.push_back(section());
    } while (!at(End));
    return program;
}

// The distance can be 0 or 1, the size of ahead_. The reference shows a different token after
// advance().
const Token& Parser::peek(size_t distance) {
    while (num_ahead_ <= distance) ahead_[num_ahead_++] = lexer_.yylex();
    return ahead_[distance];
}

void Parser::advance() {
    assert(num_ahead_ > 0);
    ahead_[0] = ahead_[1];
    --num_ahead_;
}

}  // namespace murvo
