// Calls, and the choice among overloads.

#include <algorithm>

#include "frontend/check/expressions.h"
#include "frontend/check/overloads.h"

namespace murvo {
namespace {

/// The only conversion that a call makes.
bool widens(const Murvo_Type* argument, const Murvo_Type* parameter) {
    return argument->type_id == te_int && parameter->type_id == te_float;
}

Murvo_Func* find_func_match_actual(Murvo_Func* func, const a_Exp_List& args, bool implicit, bool exact) {
    const auto fits = [=](const a_Exp& arg, const Murvo_Value* parameter) {
        return (exact ? equals : isa)(arg->type, parameter->type) ||
               (implicit && widens(arg->type, parameter->type));
    };
    return find_overload(
        func, [&](const Murvo_Func& overload) { return std::ranges::equal(args, overload.args, fits); });
}

/// The very types before their ancestors; within each, no conversion before conversion.
Murvo_Func* find_func_match(Murvo_Func* func, const a_Exp_List& args) {
    for (const bool exact : {true, false}) {
        for (const bool implicit : {false, true}) {
            if (Murvo_Func* match = find_func_match_actual(func, args, implicit, exact)) return match;
        }
    }
    return nullptr;
}

Refusal refuse_arguments(const a_Exp_& callee) {
    const auto* member = callee.try_as<a_Exp_Dot_Member_>();
    refuse(callee.line, member ? "arguments type(s) do not match:" : "argument type(s) do not match:");
    refuse(callee.line, "... for function '%s(...)' ...",
           member ? type_engine_print_exp_dot_member(*member) : callee.as<a_Exp_Primary_>().var->name);
    return refuse(callee.line, "...(please check the argument types)");
}

bool is_empty_parentheses(const a_Exp_List& args) {
    const auto* primary = args.size() == 1 ? args.front()->try_as<a_Exp_Primary_>() : nullptr;
    return primary && primary->p_type == ae_primary_nil;
}

}  // namespace

Murvo_Type* type_engine_check_exp_func_call(Murvo_Env& env, a_Exp_Func_Call_& call) {
    if (!single_type(*call.func)) return nullptr;
    if (!isfunc(call.func->type)) return refuse(call.func->line, "function call using a non-function value");
    if (!check_each(env, call.args)) return nullptr;
    call.mz_func = resolve_call(env, *call.func, call.args);
    return call.mz_func ? call.mz_func->ret_type : nullptr;
}

Murvo_Func* resolve_call(Murvo_Env& env, a_Exp_& callee, a_Exp_List& args) {
    if (is_empty_parentheses(args)) args.clear();
    Murvo_Func* first = callee.type->func;
    Murvo_Func* chosen = find_func_match(first, args);
    if (!require_object_for(env, callee, *(chosen ? chosen : first)->value)) return nullptr;
    if (!chosen) return refuse_arguments(callee);

    for (size_t i = 0; i < args.size(); ++i) {
        if (!require_value(*args[i])) return nullptr;
        if (widens(args[i]->type, chosen->args[i]->type)) args[i]->cast_to = &t_float;
    }
    // No other kind of expression can have a function's type.
    auto* member = callee.try_as<a_Exp_Dot_Member_>();
    (member ? member->value : callee.as<a_Exp_Primary_>().value) = chosen->value;
    return chosen;
}

}  // namespace murvo
