// The dispatcher, the demands on a checked expression, and the smaller kinds of expression.

#include "frontend/check/expressions.h"
#include "base/util_thread.h"

namespace murvo {
namespace {

// Handles `new` before touching the operand, since its type comes from `type_decl`. A sporked call
// has the type of a shred, whatever the called function returns. For the other operators the
// operand's type decides, and whatever `break`s out of the switch ends in the common refusal at
// the bottom.
Murvo_Type* type_engine_check_exp_unary(Murvo_Env& env, a_Exp_Unary_& unary) {
    if (unary.op == ae_op_new) return type_engine_check_exp_new(env, unary);
    if (unary.exp && !type_engine_check_exp(env, *unary.exp)) return nullptr;
    if (unary.op == ae_op_spork) {
        if (unary.exp && unary.exp->s_type == ae_exp_func_call) return &t_shred;
        return refuse(unary.line, "only function calls can be sporked...");
    }

    Murvo_Type* type = unary.exp->type;
    switch (unary.op) {
    case ae_op_plusplus:
    case ae_op_minusminus:
        if (unary.exp->s_meta != ae_meta_var) {
            return refuse(unary.line,
                          "prefix unary operator '%s' cannot be used on non-mutable data-types...", unary.op);
        }
        // The operator writes back to its operand, so the operand is marked to yield its address
        // as well as being tested for a numeric type.
        if (is_number(type)) return mark_target(*unary.exp) ? type : nullptr;
        break;
    case ae_op_minus:
        if (is_number(type)) return type;
        break;
    case ae_op_tilde:
    case ae_op_exclamation:
        if (type->type_id == te_int) return type;
        break;
    default: break;
    }
    return refuse(unary.line, "no suitable resolution for prefix unary operator '%s' on type '%s...",
                  unary.op, type);
}

// The operand is a chain link that `check_any` has already checked, so only its stored type is
// read. Mutability is tested before the type, which decides the message for an operand that fails
// both.
Murvo_Type* type_engine_check_exp_postfix(a_Exp_Postfix_& postfix) {
    Murvo_Type* type = single_type(*postfix.exp);
    if (!type) return nullptr;
    if (postfix.exp->s_meta != ae_meta_var) return refuse_immutable_postfix(postfix);
    if (!is_number(type)) {
        return refuse(postfix.line, "no suitable resolutation for postfix operator '%s' on type '%s'...",
                      postfix.op, type);
    }
    return mark_target(*postfix.exp) ? type : nullptr;
}

// `base` is the chain operand and is already checked; `unit` is not, so it is checked here. The
// unit is checked even when the amount has failed, so that errors in both are reported.
Murvo_Type* type_engine_check_exp_dur(Murvo_Env& env, a_Exp_Dur_& dur) {
    const Murvo_Type* amount = single_type(*dur.base);
    Murvo_Type* unit = type_engine_check_exp(env, *dur.unit);
    if (!amount || !unit) return nullptr;
    if (!is_number(amount)) {
        return refuse(
            dur.base->line,
            "invalid type '%s' in prefix of dur expression...\n    (must be of type 'int' or 'float')",
            amount);
    }
    if (unit->type_id != te_dur) {
        return refuse(dur.unit->line,
                      "invalid type '%s' in postfix of dur expression...\n    (must be of type 'dur')", unit);
    }
    // An int amount is marked for conversion, so in `2::second` the 2 becomes a float before it is
    // used with the unit.
    if (amount->type_id == te_int) dur.base->cast_to = &t_float;
    return unit;
}

Murvo_Type* type_engine_check_exp_cast(Murvo_Env& env, a_Exp_Cast_& cast) {
    const Murvo_Type* from = single_type(*cast.exp);
    if (!from) return nullptr;
    Murvo_Type* to = type_engine_find_type(env, cast.type_decl.id_list);
    if (!to) return refuse(cast.line, "... in cast expression ...");
    if (!type_engine_check_cast_valid(to, from)) {
        return refuse(cast.line, "invalid cast to '%s' from '%s'...", cast.type_decl.id_list.names.front(),
                      from);
    }
    // A value is demanded only after the types are known to fit, so an unsuitable type is reported
    // as an invalid cast first.
    return require_value(*cast.exp) ? to : nullptr;
}

// All three parts are checked before any result is tested, so one run reports the errors of each.
// The branches must have equal types; no conversion is marked, so an int in one branch and a float
// in the other is refused.
Murvo_Type* type_engine_check_exp_if(Murvo_Env& env, a_Exp_If_& choice) {
    const Murvo_Type* cond = type_engine_check_exp(env, *choice.cond);
    Murvo_Type* first = type_engine_check_exp(env, *choice.if_exp);
    const Murvo_Type* second = type_engine_check_exp(env, *choice.else_exp);
    if (!cond || !first || !second) return nullptr;
    if (cond->type_id != te_int) {
        return refuse(choice.cond->line, "invalid type '%s' in condition of if expression...", cond);
    }
    if (!equals(first, second)) {
        return refuse(choice.line, "incompatible types '%s' and '%s' in if expression...", first, second);
    }
    // The choice can be assigned to only if both branches have storage, since either may be the
    // one picked at run time. `now` does not count as storage here, so a choice with `now` in it
    // is a plain value.
    choice.s_meta =
        has_storage(*choice.if_exp) && has_storage(*choice.else_exp) ? ae_meta_var : ae_meta_value;
    return require_value_or_void(*choice.if_exp) && require_value_or_void(*choice.else_exp) ? first : nullptr;
}

// Indexing with fewer subscripts than dimensions gives a smaller array; using them all gives the
// element type. The base has been checked as part of the chain, while the indices are checked
// here.
Murvo_Type* type_engine_check_exp_array(Murvo_Env& env, a_Exp_Array_& access) {
    a_Array_Sub_& indices = access.indices;
    const Murvo_Type* base = single_type(*access.base);
    if (!base) return nullptr;
    if (indices.depth > base->array_depth) {
        return refuse(access.line, "array subscripts (%s) exceeds defined dimension (%s)", indices.depth,
                      base->array_depth);
    }
    // The loop below reads `exp_list[i]` for each `i` under `depth`, so the count must be known to
    // match first.
    if (!check_each(env, indices.exp_list) || !require_one_per_pair(indices)) return nullptr;
    for (size_t i = 0; i < indices.depth; ++i) {
        const a_Exp_& index = *indices.exp_list[i];
        if (index.type->type_id != te_int && !is_really(index.type, t_string)) {
            return refuse(access.line, "array index %s must be of type 'int' or 'string', not '%s'", i + 1,
                          index.type);
        }
    }
    if (indices.depth == base->array_depth) return base->array_type;
    // The row gets its own type, because other expressions may share the base's. One subscript on
    // a base with three dimensions gives a copy whose `array_depth` is 2.
    Murvo_Type* row = env.context->new_Murvo_Type();
    row->copy(*base);
    row->array_depth -= indices.depth;
    return row;
}

/// A link of a chain, whose operand has been checked.
Murvo_Type* check_link(Murvo_Env& env, a_Exp_& exp) {
    switch (exp.s_type) {
    case ae_exp_binary: return type_engine_check_exp_binary(env, exp.as<a_Exp_Binary_>());
    case ae_exp_cast: return type_engine_check_exp_cast(env, exp.as<a_Exp_Cast_>());
    case ae_exp_postfix: return type_engine_check_exp_postfix(exp.as<a_Exp_Postfix_>());
    case ae_exp_dur: return type_engine_check_exp_dur(env, exp.as<a_Exp_Dur_>());
    case ae_exp_array: return type_engine_check_exp_array(env, exp.as<a_Exp_Array_>());
    case ae_exp_func_call: return type_engine_check_exp_func_call(env, exp.as<a_Exp_Func_Call_>());
    case ae_exp_dot_member: return type_engine_check_exp_dot_member(env, exp.as<a_Exp_Dot_Member_>());
    default: return nullptr;
    }
}

/// An expression that is no link of a chain.
Murvo_Type* check_single(Murvo_Env& env, a_Exp_& exp) {
    switch (exp.s_type) {
    case ae_exp_unary: return type_engine_check_exp_unary(env, exp.as<a_Exp_Unary_>());
    case ae_exp_primary: return type_engine_check_exp_primary(env, exp.as<a_Exp_Primary_>());
    case ae_exp_if: return type_engine_check_exp_if(env, exp.as<a_Exp_If_>());
    case ae_exp_decl: return type_engine_check_exp_decl(env, exp.as<a_Exp_Decl_>());
    case ae_exp_group: {
        // The group takes the type of its first item, so `(1, 2.5)` is stored as an int. Where one
        // value is wanted, `require_single` still refuses it as a list.
        a_Exp_List& items = exp.as<a_Exp_Group_>().exp_list;
        return check_each(env, items) ? items.front()->type : nullptr;
    }
    default: return nullptr;
    }
}

Refusal refuse_list(int line) {
    return refuse(line, "cannot use a list of values where one value is expected...");
}

}  // namespace

// Walks down the chain operand by operand without recursion, checks the innermost expression with
// `check_single`, then types the links around it with `check_link`. This keeps a long chain from
// using a stack frame per link. Nested parts such as indices or branches do recurse, which is why
// the stack is checked on entry. A failed operand leaves a null type, which `single_type` passes
// on as null to the link around it.
Murvo_Type* check_any(Murvo_Env& env, a_Exp_& exp) {
    check_stack();
    walk_chain(
        &exp,
        [&](a_Exp_* link) -> std::optional<a_Exp_*> {
            if (a_Exp* operand = chain_link(*link)) return operand->get();
            link->type = check_single(env, *link);
            return std::nullopt;
        },
        [&](a_Exp_* link) { link->type = check_link(env, *link); });
    return exp.type;
}

// The type stays stored in `exp` even when the expression is refused as a list, so use the return
// value, not `exp.type`, to tell whether it passed.
Murvo_Type* type_engine_check_exp(Murvo_Env& env, a_Exp_& exp) {
    check_any(env, exp);
    return single_type(exp);
}

// The null test comes first: an expression that failed has had its message, so no second one is
// printed.
Murvo_Type* single_type(const a_Exp_& exp) {
    return exp.type && require_single(exp) ? exp.type : nullptr;
}

// Stops at the first item that fails, leaving the later ones without a checked type. An empty list
// passes.
bool check_each(Murvo_Env& env, a_Exp_List& list) {
    for (const a_Exp& item : list) {
        if (!type_engine_check_exp(env, *item)) return false;
    }
    return true;
}

// Uses `check_any` rather than `type_engine_check_exp`, since a list or a declaration of several
// variables is fine when nobody reads the result. A bare function or class name is still refused.
bool check_discarded(Murvo_Env& env, a_Exp_List& list) {
    for (const a_Exp& item : list) {
        if (!check_any(env, *item) || !require_value_or_void(*item)) return false;
    }
    return true;
}

// Works from the shape of the expression alone and does not read its type. A print of one item
// counts as a single value; a group is refused however many items it has.
bool require_single(const a_Exp_& exp) {
    if (const auto* decl = exp.try_as<a_Exp_Decl_>(); decl && decl->var_decl_list.size() > 1) {
        return refuse(exp.line, "cannot use a multi-variable declaration as a value...");
    }
    const auto* primary = exp.try_as<a_Exp_Primary_>();
    const bool prints_several = primary && primary->p_type == ae_primary_hack && primary->exp_list.size() > 1;
    return (!prints_several && exp.s_type != ae_exp_group) || refuse_list(exp.line);
}

// The type must not be null. Only names and member accesses carry a value record; for other kinds
// `value` is null and the class test is skipped.
bool require_value_or_void(const a_Exp_& exp) {
    if (isfunc(exp.type))
        return refuse(exp.line, "cannot use a function as a value (is the call missing its '()'?)...");
    const auto* name = exp.try_as<a_Exp_Primary_>();
    const auto* member = exp.try_as<a_Exp_Dot_Member_>();
    const Murvo_Value* value = name ? name->value : member ? member->value : nullptr;
    if (value && value->meaning == NameMeaning::Class) {
        return refuse(exp.line, "cannot use the class name '%s' as a value...", value->name);
    }
    return true;
}

bool require_value(const a_Exp_& exp) {
    if (exp.type->type_id == te_void) return refuse(exp.line, "cannot use 'void' as a value...");
    return require_value_or_void(exp);
}

// Compares the number of expressions with the number of bracket pairs: `a[1][2]` has two of each,
// while `a[1, 2]` has two expressions for one pair and is refused at its last one.
bool require_one_per_pair(const a_Array_Sub_& array) {
    return array.exp_list.size() == array.depth || refuse_list(array.exp_list.back()->line);
}

// Reads the stored types, so the sizes must have gone through `check_each` before. Floats are
// refused, not converted.
bool type_engine_check_array_subscripts(const a_Exp_List& sizes) {
    for (const a_Exp& size : sizes) {
        if (size->type->type_id != te_int) {
            return refuse(size->line, "incompatible array subscript type '%s'...", size->type);
        }
    }
    return true;
}

bool is_now(const a_Exp_& exp) {
    const auto* name = exp.try_as<a_Exp_Primary_>();
    return name && name->meaning == NameMeaning::Now;
}

// Marks the expression and then whatever it gets its storage from. For a choice that is both
// branches, since either may be the target.
bool mark_target(a_Exp_& exp) {
    check_stack();
    exp.emit_var = true;
    if (auto* choice = exp.try_as<a_Exp_If_>())
        return mark_target(*choice->if_exp) && mark_target(*choice->else_exp);

    auto* member = exp.try_as<a_Exp_Dot_Member_>();
    // A member of an object needs no mark on its base. A pair is itself a value, so writing `c.re`
    // needs the address of `c`, and the mark is passed on to it. A base without storage, such as a
    // literal pair, has nowhere to write to.
    if (!member || member->t_base->kind() != Kind::Pair) return true;
    if (has_storage(*member->base)) return mark_target(*member->base);
    return refuse(member->base->line, "(emit): cannot assign value to literal '%s' value...", member->t_base);
}

// Related classes can be cast both up and down. A number can become a pair, and one pair another,
// but a pair does not become a number: for `to` float and `from` complex the last line is false.
bool type_engine_check_cast_valid(const Murvo_Type* to, const Murvo_Type* from) {
    if (isa(from, to) || isa(to, from)) return true;
    if (to->kind() == Kind::Pair) return is_number(from) || from->kind() == Kind::Pair;
    return is_number(to) && is_number(from);
}

}  // namespace murvo
