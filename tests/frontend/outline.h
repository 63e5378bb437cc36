// An expression as one line of text, with its grouping and whatever the checker has noted on it.
//
//     1 + x => y   is   ((1:float + x) assign &y)
//
// ":type" is an implicit conversion, "&" an address, and a called function shows the chosen overload.
#pragma once

#include <string>

#include "base/util_string.h"
#include "frontend/murvo_absyn.h"
#include "frontend/murvo_lookup.h"

namespace murvo::test {

// Declared ahead, because the overloads below call it for their operands and it calls them in
// turn.
inline std::string outline(const a_Exp& exp);

inline std::string outline(const a_Exp_List& list) {
    std::string text;
    for (const a_Exp& item : list) text += (text.empty() ? "" : ", ") + outline(item);
    return text;
}

// Absent brackets give nothing, while empty ones give "[]", so "x" and "x[]" can be told apart.
inline std::string outline(const std::optional<a_Array_Sub_>& array) {
    return array ? '[' + outline(array->exp_list) + ']' : "";
}

inline std::string outline(const a_Exp_Primary_& primary) {
    switch (primary.p_type) {
    case ae_primary_var:
        // The name in the value of a function includes its overload, as in "f@1@". A tree that has
        // only been parsed shows the plain name.
        return primary.meaning == NameMeaning::Function ? primary.value->name : primary.var->name;
    case ae_primary_num: return std::to_string(primary.num);
    // One decimal, so 1 and 1.0 differ in an outline, but 1.04 and 1.0 do not.
    case ae_primary_float: return ftoa(primary.fnum, 1);
    case ae_primary_str: return '\'' + primary.str + '\'';
    case ae_primary_array: return '[' + outline(primary.array.exp_list) + ']';
    case ae_primary_hack: return "<<<" + outline(primary.exp_list) + ">>>";
    case ae_primary_complex: return "#(" + outline(primary.exp_list) + ')';
    case ae_primary_polar: return "%(" + outline(primary.exp_list) + ')';
    default: return "()";
    }
}

inline std::string outline(const a_Exp_Binary_& binary) {
    // Indexed by the value of the meaning, so the entries must follow the order of its
    // enumerators. An empty one falls back on the text of the operator, which is also what a tree
    // that has not been checked shows.
    constexpr const char* kMeanings[] = {"",   "assign", "",     "call", "link",  "analyze", "unlink",
                                         "by", "to",     "wait", "read", "write", "append"};
    const std::string meaning = kMeanings[static_cast<int>(binary.meaning)];
    // Without a single left operand the arguments are listed instead, so "() => f" has nothing
    // before its "call".
    return '(' + (binary.lhs ? outline(binary.lhs) : outline(binary.args)) + ' ' +
           (meaning.empty() ? op2str(binary.op) : meaning) + ' ' + outline(binary.rhs) + ')';
}

/// A variable for which the checker wants an object made is marked "*".
inline std::string outline(const a_Exp_Decl_& decl) {
    std::string text = '{' + type_path(decl.type_decl.id_list);
    for (const a_Var_Decl_& var : decl.var_decl_list) {
        // The value is null until the checker has run, so an outline of a merely parsed tree has
        // no "*".
        text += ' ' + var.name->name + outline(var.array) + (var.value && var.instantiated() ? "*" : "");
    }
    return text + '}';
}

// Tries the kinds of node in turn and leaves out the marks of the outermost node, which outline()
// adds. Its operands go through outline() and keep theirs.
inline std::string outline_unmarked(const a_Exp_& exp) {
    if (auto* e = exp.try_as<a_Exp_Primary_>()) return outline(*e);
    if (auto* e = exp.try_as<a_Exp_Binary_>()) return outline(*e);
    if (auto* e = exp.try_as<a_Exp_Decl_>()) return outline(*e);
    if (auto* e = exp.try_as<a_Exp_Unary_>()) {
        // An operator without an operand expression, such as new, names a type and perhaps its
        // array sizes.
        const std::string operand =
            e->exp ? outline(e->exp) : type_path(e->type_decl.id_list) + outline(e->array);
        return std::string("(") + op2str(e->op) + ' ' + operand + ')';
    }
    if (auto* e = exp.try_as<a_Exp_Cast_>())
        return '(' + outline(e->exp) + " $ " + type_path(e->type_decl.id_list) + ')';
    if (auto* e = exp.try_as<a_Exp_Postfix_>()) return '(' + outline(e->exp) + op2str(e->op) + ')';
    if (auto* e = exp.try_as<a_Exp_Dur_>()) return '(' + outline(e->base) + " :: " + outline(e->unit) + ')';
    // All indices share one pair of brackets: a[1][2] becomes "a[1, 2]".
    if (auto* e = exp.try_as<a_Exp_Array_>())
        return outline(e->base) + '[' + outline(e->indices.exp_list) + ']';
    if (auto* e = exp.try_as<a_Exp_Func_Call_>()) return outline(e->func) + '(' + outline(e->args) + ')';
    if (auto* e = exp.try_as<a_Exp_Dot_Member_>())
        return outline(e->base) + '.' + (e->value ? e->value->name : e->name->name);
    if (auto* e = exp.try_as<a_Exp_If_>()) {
        return '(' + outline(e->cond) + " ? " + outline(e->if_exp) + " : " + outline(e->else_exp) + ')';
    }
    // Whatever is left must be a group. A new kind of node needs a branch above this line.
    return '(' + outline(exp.as<a_Exp_Group_>().exp_list) + ')';
}

inline std::string outline(const a_Exp& exp) {
    // The address mark comes first and the conversion last, so i in "i + f" gives "i:float", and a
    // target y gives "&y".
    return (exp->emit_var ? "&" : "") + outline_unmarked(*exp) +
           (exp->cast_to ? ':' + exp->cast_to->str() : "");
}

/// The expressions of the statement with which the program ends.
inline const a_Exp_List& last_statement(const a_Program_& program) {
    // The program must end with an expression statement. The result refers into the program, which
    // has to outlive it.
    return std::get<a_Stmt_List>(program.sections.back()).back()->as<a_Stmt_Exp_>().exp_list;
}

}  // namespace murvo::test
