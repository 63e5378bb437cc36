// The rules for expressions, from the loosest binding to the tightest.

#include "frontend/parse/parser.h"

namespace murvo {
namespace {

/// The operators whose operands may be declarations: 1 for the murvo operators, 2 for the arrows, else 0.
int murvo_precedence(ae_Operator op) {
    // Arrows bind tighter than the murvo operators, so `a => b <- c` groups as `a => (b <- c)`.
    if (op == ae_op_arrow_left || op == ae_op_arrow_right) return 2;
    // The bool becomes the 1 or 0 that callers compare with. Both tests are ranges, so they depend
    // on the order of the enumerators of `ae_Operator`: one placed between these ends would become
    // a murvo operator here.
    return (op >= ae_op_murvo && op <= ae_op_percent_murvo) || (op >= ae_op_at_murvo && op <= ae_op_upmurvo);
}

/// The other binary operators; higher binds tighter, and 0 is none of them.
int binary_precedence(ae_Operator op) {
    switch (op) {
    case ae_op_or: return 1;
    case ae_op_and: return 2;
    case ae_op_bit_or: return 3;
    case ae_op_bit_xor: return 4;
    case ae_op_bit_and: return 5;
    case ae_op_eq:
    case ae_op_neq: return 6;
    case ae_op_lt:
    case ae_op_gt:
    case ae_op_le:
    case ae_op_ge: return 7;
    case ae_op_shift_left:
    case ae_op_shift_right: return 8;
    case ae_op_plus:
    case ae_op_minus: return 9;
    case ae_op_times:
    case ae_op_divide:
    case ae_op_percent: return 10;
    case ae_op_tilde: return 11;
    // Callers pass 1 or more as the loosest class, so 0 ends their loops at a token that is no
    // binary operator.
    default: return 0;
    }
}

bool is_step(ae_Operator op) {
    return op == ae_op_plusplus || op == ae_op_minusminus;
}

bool is_prefix(ae_Operator op) {
    return is_step(op) || op == ae_op_plus || op == ae_op_minus || op == ae_op_times || op == ae_op_tilde ||
           op == ae_op_exclamation;
}

}  // namespace

/// Appends to `list`. An item that is itself a list in parentheses adds its items.
void Parser::exp_list(a_Exp_List& list) {
    do {
        a_Exp item = murvo_exp(1);
        // `f((a, b), c)` thus gets three arguments. A single item in parentheses has already lost
        // them in `list_as_operand`, and an empty pair is a primary rather than a group, so it
        // stays one item.
        if (auto* group = item->try_as<a_Exp_Group_>()) {
            std::ranges::move(group->exp_list, std::back_inserter(list));
        } else {
            list.push_back(std::move(item));
        }
    } while (accept(Comma));
}

// Reads a list where one expression is wanted. The list has at least one item, so `front()` is
// valid; a group node is built only for two or more, and takes its line from the first.
a_Exp Parser::list_as_operand() {
    auto group = std::make_unique<a_Exp_Group_>();
    exp_list(group->exp_list);
    if (group->exp_list.size() == 1) return std::move(group->exp_list.front());
    group->line = group->exp_list.front()->line;
    return group;
}

// Takes operators of class `loosest` or tighter. The right side is read one class tighter, so
// equals group to the left: in `a => b => c` the inner call stops at the second `=>`, and the loop
// here makes `(a => b) => c`.
a_Exp Parser::murvo_exp(int loosest) {
    a_Exp lhs = at_declaration() ? declaration() : if_exp();
    while (murvo_precedence(peek().op) >= loosest) {
        const ae_Operator op = peek().op;
        advance();
        lhs = binary(std::move(lhs), op, murvo_exp(murvo_precedence(op) + 1));
    }
    return lhs;
}

a_Exp Parser::if_exp() {
    a_Exp cond = binary_exp(1);
    if (!at(Question)) return cond;
    const Nested nested(*this);
    advance();
    auto node = std::make_unique<a_Exp_If_>();
    node->cond = std::move(cond);
    // The first branch may be a whole list, as the colon closes it. The second is only another
    // choice, so `a ? b : c ? d : e` nests to the right, and in `a ? b : c => d` the `=>` takes
    // the whole choice as its left side.
    node->if_exp = list_as_operand();
    expect(Colon);
    node->else_exp = if_exp();
    // The choice takes the second branch's meta only if the first is a variable, so one variable
    // branch alone doesn't make it one.
    if (node->if_exp->s_meta == ae_meta_var) node->s_meta = node->else_exp->s_meta;
    return complete(std::move(node));
}

// Climbs as `murvo_exp` does: in `a + b * c` the right side of `+` is read from class 10 up and
// takes `b * c`, while in `a - b - c` it stops at the second `-`.
a_Exp Parser::binary_exp(int loosest) {
    // A right operand recurses once for each tighter class, within one level of nesting.
    check_stack();
    a_Exp lhs = cast_exp();
    while (binary_precedence(peek().op) >= loosest) {
        const ae_Operator op = peek().op;
        advance();
        lhs = binary(std::move(lhs), op, binary_exp(binary_precedence(op) + 1));
    }
    return lhs;
}

a_Exp Parser::binary(a_Exp lhs, ae_Operator op, a_Exp rhs) {
    auto node = std::make_unique<a_Exp_Binary_>();
    node->lhs = std::move(lhs);
    node->op = op;
    node->rhs = std::move(rhs);
    return complete(std::move(node));
}

// Casts chain to the left, and a prefix operator belongs to the operand: `-x $ T` casts `-x`.
a_Exp Parser::cast_exp() {
    a_Exp exp = unary_exp();
    while (accept(Dollar)) {
        auto node = std::make_unique<a_Exp_Cast_>();
        node->exp = std::move(exp);
        type_decl(node->type_decl);
        exp = complete(std::move(node));
    }
    return exp;
}

a_Exp Parser::unary_exp() {
    // The three keywords carry no operator of their own, so they are given one here for the node.
    const ae_Operator op = at(New)      ? ae_op_new
                           : at(Spork)  ? ae_op_spork
                           : at(Typeof) ? ae_op_typeof
                                        : peek().op;
    // An operator that is no prefix also goes on to `dur_exp`, and ends in the error that
    // `literal` throws.
    if (at(Operator) ? !is_prefix(op) : op == ae_op_none) return dur_exp();
    const Nested nested(*this);
    advance();
    if (op == ae_op_spork) expect(ae_op_tilde);

    auto node = std::make_unique<a_Exp_Unary_>();
    node->op = op;
    if (op == ae_op_new) {
        type_decl(node->type_decl);
        // The brackets are taken here as part of `new`, sizes and all.
        if (at(BracketOpen)) array_sub(node->array.emplace());
    } else if (op == ae_op_spork && at(BraceOpen)) {
        node->code = code_stmt();
    } else {
        // Prefixes nest to the right, and take in a whole duration: `-2::second` negates
        // `2::second`.
        node->exp = unary_exp();
    }
    return complete(std::move(node));
}

a_Exp Parser::dur_exp() {
    a_Exp exp = postfix_exp();
    while (accept(ColonColon)) {
        auto node = std::make_unique<a_Exp_Dur_>();
        node->base = std::move(exp);
        node->unit = postfix_exp();
        exp = complete(std::move(node));
    }
    return exp;
}

a_Exp Parser::postfix_exp() {
    a_Exp exp = primary_exp();
    while (at(ParenOpen) || at(BracketOpen) || at(Dot) || is_step(peek().op)) {
        if (at(ParenOpen)) {
            exp = call(std::move(exp));
        } else if (at(BracketOpen)) {
            auto node = std::make_unique<a_Exp_Array_>();
            node->s_meta = ae_meta_var;
            node->base = std::move(exp);
            // One node takes the whole run of subscripts, so `a[1][2]` is a single access of depth
            // 2.
            array_sub(node->indices);
            exp = complete(std::move(node));
        } else if (accept(Dot)) {
            auto node = std::make_unique<a_Exp_Dot_Member_>();
            node->s_meta = ae_meta_var;
            node->base = std::move(exp);
            node->name = name();
            exp = complete(std::move(node));
        } else {
            auto node = std::make_unique<a_Exp_Postfix_>();
            node->exp = std::move(exp);
            // The operator must be read before `advance` moves past it.
            node->op = peek().op;
            advance();
            exp = complete(std::move(node));
        }
    }
    return exp;
}

a_Exp Parser::call(a_Exp func) {
    const Nested arguments(*this);
    advance();
    auto node = std::make_unique<a_Exp_Func_Call_>();
    node->func = std::move(func);
    // `exp_list` needs at least one item, so an empty call is told apart first.
    if (!at(ParenClose)) exp_list(node->args);
    expect(ParenClose);
    return complete(std::move(node));
}

a_Exp Parser::primary_exp() {
    if (!at(ParenOpen)) return literal();
    const Nested group(*this);
    advance();
    if (accept(ParenClose)) return complete(std::make_unique<a_Exp_Primary_>());
    a_Exp exp = list_as_operand();
    expect(ParenClose);
    return exp;
}

/// A name, a literal or a print.
a_Exp Parser::literal() {
    auto node = std::make_unique<a_Exp_Primary_>();
    // Moves past the token, so each case below reads what it needs from `token` before calling
    // this.
    const auto take = [&](ae_Primary_Type type) {
        node->p_type = type;
        advance();
    };
    const auto take_list = [&](ae_Primary_Type type, TokenKind closer) {
        const Nested items(*this);
        take(type);
        // An empty list is an error: the closer then reaches `literal` as the start of an item and
        // throws.
        exp_list(node->exp_list);
        expect(closer);
    };
    switch (const Token& token = peek(); token.kind) {
    case Ident:
        node->s_meta = ae_meta_var;
        node->var = insert_symbol(token.text);
        take(ae_primary_var);
        break;
    case IntLit:
        node->num = token.integer;
        take(ae_primary_num);
        break;
    case FloatLit:
        node->fnum = token.real;
        take(ae_primary_float);
        break;
    case StrLit:
        node->str = token.text;
        take(ae_primary_str);
        break;
    case BracketOpen:
        // `take` is not used here, as `array_sub` must still find the opening bracket ahead.
        node->p_type = ae_primary_array;
        array_sub(node->array);
        break;
    case ComplexOpen: take_list(ae_primary_complex, ParenClose); break;
    case PolarOpen: take_list(ae_primary_polar, ParenClose); break;
    case PrintOpen: take_list(ae_primary_hack, PrintClose); break;
    // A token that can start no operand ends up here, the end of the text included.
    default: throw Error{};
    }
    return complete(std::move(node));
}

}  // namespace murvo
