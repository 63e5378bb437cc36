// The rules for names, declared types and variables, and brackets.

#include "frontend/parse/parser.h"

namespace murvo {

S_Symbol Parser::name() {
    const std::string_view text = peek().text;
    expect(Ident);
    return insert_symbol(text);
}

a_Id_List_ Parser::id_list(TokenKind separator) {
    a_Id_List_ list;
    do {
        list.names.push_back(name());
    } while (accept(separator));
    list.line = EM_lineNum;
    return list;
}

bool Parser::at_declaration() {
    if (at(Ident)) return peek(1).kind == Ident || peek(1).kind == At;
    return at(Static) || at(ae_op_lt);
}

a_Exp Parser::declaration() {
    auto node = std::make_unique<a_Exp_Decl_>();
    node->s_meta = ae_meta_var;
    node->is_static = accept(Static);
    type_decl(node->type_decl);
    // A comma always goes on with the declaration, even inside a list.
    do {
        var_decl(node->var_decl_list.emplace_back());
    } while (accept(Comma));
    return complete(std::move(node));
}

/// `Name` or `<Outer.Inner>`, then "@" for a reference.
void Parser::type_decl(a_Type_Decl_& type) {
    if (accept(ae_op_lt)) {
        type.id_list = id_list(Dot);
        expect(ae_op_gt);
        type.ref = accept(At);
    } else {
        type.id_list.names.push_back(name());
        type.ref = accept(At);
        type.id_list.line = EM_lineNum;
    }
    type.line = EM_lineNum;
}

void Parser::var_decl(a_Var_Decl_& var) {
    var.name = name();
    if (at(BracketOpen)) {
        if (peek(1).kind == BracketClose) {
            empty_sub(var.array.emplace());
        } else {
            array_sub(var.array.emplace());
        }
    }
    var.line = EM_lineNum;
}

/// Each pair of a run is one level deeper than the pair before it, as nested pairs would be.
void Parser::array_sub(a_Array_Sub_& array) {
    Nested pairs(*this, 0);
    while (at(BracketOpen)) {
        pairs.deeper();
        advance();
        ++array.depth;
        const size_t first = array.exp_list.size();
        exp_list(array.exp_list);
        expect(BracketClose);
        if (array.exp_list.size() > first + 1 && at(BracketOpen)) {
            array.err_num = ae_array_inner_list;
            array.err_pos = array.exp_list[first]->line;
        }
    }
    array.line = EM_lineNum;
}

void Parser::empty_sub(a_Array_Sub_& array) {
    Nested pairs(*this, 0);
    while (at(BracketOpen)) {
        pairs.deeper();
        advance();
        ++array.depth;
        expect(BracketClose);
        if (array.depth == 1) array.line = EM_lineNum;
    }
}

}  // namespace murvo
