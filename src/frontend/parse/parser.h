// A recursive-descent parser, one function for each rule of the grammar.
//
// A node takes the line that the lexer has reached when the node is complete. A token is therefore read only
// when a decision needs it: looking ahead any earlier would move the lines of error messages.
#pragma once

#include <algorithm>
#include <optional>
#include <utility>

#include "base/murvo_errmsg.h"
#include "base/util_thread.h"
#include "frontend/murvo_absyn.h"
#include "frontend/murvo_parse.h"
#include "frontend/parse/lexer.h"

namespace murvo {

class Parser {
public:
    /// Thrown at the first token that fits no rule, which is the last one read, or at the token that opens
    /// one level of nesting too many.
    struct Error {
        const char* message = "syntax error";
        int position = EM_tokPos;
    };

    explicit Parser(std::string_view text) : lexer_(text) {}

    a_Program program();
    /// The positions of the characters that fitted no token, which the lexer skipped.
    const std::vector<int>& illegal_characters() const { return lexer_.illegal_characters(); }

private:
    using enum TokenKind;

    // Sections and statements: parse_stmt.cpp.
    a_Section_ section();
    a_Class_Def class_def(ae_Keyword access);
    void class_ext(a_Class_Def_& def);
    a_Func_Def func_def(ae_Keyword keyword);
    std::vector<a_Arg_> arg_list();
    a_Stmt stmt();
    a_Stmt compound_stmt();
    a_Stmt simple_stmt();
    a_Stmt body_stmt();
    a_Stmt exp_stmt();
    a_Stmt if_stmt();
    a_Stmt do_stmt();
    a_Stmt for_stmt();
    a_Stmt return_stmt();
    template <class Loop>
    a_Stmt loop_stmt();
    std::unique_ptr<a_Stmt_Code_> code_stmt();
    a_Exp condition();

    // Names, types and brackets: parse_decl.cpp.
    S_Symbol name();
    a_Id_List_ id_list(TokenKind separator);
    bool at_declaration();
    a_Exp declaration();
    void type_decl(a_Type_Decl_& type);
    void var_decl(a_Var_Decl_& var);
    void array_sub(a_Array_Sub_& array);
    void empty_sub(a_Array_Sub_& array);

    // Expressions: parse_exp.cpp.
    void exp_list(a_Exp_List& list);
    a_Exp list_as_operand();
    a_Exp murvo_exp(int loosest);
    a_Exp if_exp();
    a_Exp binary_exp(int loosest);
    a_Exp binary(a_Exp lhs, ae_Operator op, a_Exp rhs);
    a_Exp cast_exp();
    a_Exp unary_exp();
    a_Exp dur_exp();
    a_Exp postfix_exp();
    a_Exp call(a_Exp func);
    a_Exp primary_exp();
    a_Exp literal();

    template <class Node, class Free>
    static std::unique_ptr<Node, Free> complete(std::unique_ptr<Node, Free> node) {
        node->line = EM_lineNum;
        return node;
    }

    const Token& peek(size_t distance = 0);
    void advance();
    bool at(TokenKind kind) { return peek().kind == kind; }
    bool at(ae_Operator op) { return peek().op == op; }
    template <class KindOrOperator>
    bool accept(KindOrOperator wanted) {
        if (!at(wanted)) return false;
        advance();
        return true;
    }
    template <class KindOrOperator>
    void expect(KindOrOperator wanted) {
        if (!accept(wanted)) throw Error{};
    }

    /// Opens levels of nesting, each at the token ahead, and closes them when it goes. One level too many
    /// ends the parse at its token, as a parser whose stack is full would end.
    class Nested {
    public:
        explicit Nested(Parser& parser, int levels = 1) : parser_(parser), outer_depth_(parser.depth_) {
            while (levels-- > 0) deeper();
        }
        Nested(const Nested&) = delete;
        ~Nested() { parser_.depth_ = outer_depth_; }

        void deeper() {
            check_stack();
            if (++parser_.depth_ > kMaxDepth) throw Error{"memory exhausted", parser_.peek().position};
        }

    private:
        Parser& parser_;
        int outer_depth_;
    };

    Lexer lexer_;
    Token ahead_[2];
    size_t num_ahead_ = 0;
    /// The levels of nesting around the token ahead.
    int depth_ = 0;
};

}  // namespace murvo
