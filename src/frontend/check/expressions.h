// What the checks of the various kinds of expression share.
#pragma once

#include "frontend/murvo_check.h"
#include "frontend/murvo_lookup.h"
#include "frontend/refuse.h"

namespace murvo {

// One check for each kind. Each returns the expression's type, which the caller stores. A link of a chain
// (see `chain_link`) finds its operand checked already.
Murvo_Type* type_engine_check_exp_binary(Murvo_Env& env, a_Exp_Binary_& binary);
Murvo_Type* type_engine_check_exp_primary(Murvo_Env& env, a_Exp_Primary_& primary);
Murvo_Type* type_engine_check_exp_name(Murvo_Env& env, a_Exp_Primary_& name);
Murvo_Type* type_engine_check_exp_dot_member(Murvo_Env& env, a_Exp_Dot_Member_& member);
Murvo_Type* type_engine_check_exp_func_call(Murvo_Env& env, a_Exp_Func_Call_& call);
Murvo_Type* type_engine_check_exp_new(Murvo_Env& env, a_Exp_Unary_& unary);

/// Checks an expression of any shape, a chain in a loop.
Murvo_Type* check_any(Murvo_Env& env, a_Exp_& exp);
/// The type of a checked expression that must be one value, or null.
Murvo_Type* single_type(const a_Exp_& exp);
/// Checks each item as `type_engine_check_exp` does.
bool check_each(Murvo_Env& env, a_Exp_List& list);
/// Checks a list whose values are dropped.
bool check_discarded(Murvo_Env& env, a_Exp_List& list);

// Demands on an expression that has been checked. Each prints a line when it is not met.

/// Not a list, a print of several items or a declaration of several variables.
bool require_single(const a_Exp_& exp);
/// Not the name of a function or a class.
bool require_value_or_void(const a_Exp_& exp);
bool require_value(const a_Exp_& exp);
/// One expression in each bracket pair.
bool require_one_per_pair(const a_Array_Sub_& array);
bool type_engine_check_array_subscripts(const a_Exp_List& sizes);

/// Whether the code being checked has the object that the member needs, if it needs one. `access` is the name
/// or the member access that led to it.
bool require_object_for(Murvo_Env& env, const a_Exp_& access, const Murvo_Value& member);

/// Chooses among the overloads of a checked function expression and marks the arguments' conversions.
Murvo_Func* resolve_call(Murvo_Env& env, a_Exp_& callee, a_Exp_List& args);

/// "Type.member", for messages.
std::string type_engine_print_exp_dot_member(const a_Exp_Dot_Member_& member);

bool is_now(const a_Exp_& exp);
/// Whether the expression has storage. Assigning to `now` is allowed, but stores nothing.
inline bool has_storage(const a_Exp_& exp) {
    return exp.s_meta == ae_meta_var && !is_now(exp);
}
/// Makes an expression that has storage yield its address.
bool mark_target(a_Exp_& exp);

/// As `isa`, except that null, which can be assigned to anything, is itself no unit, stream, event or array.
inline bool is_really(const Murvo_Type* type, const Murvo_Type& ancestor) {
    return type->type_id != te_null && *type <= ancestor;
}

inline bool is_number(const Murvo_Type* type) {
    return type->type_id == te_int || type->type_id == te_float;
}

/// The built-in classes of which only the engine can make objects, if there are any.
inline bool is_abstract(const Murvo_Type* type) {
    const te_Type id = type->type_id;
    return id == te_void || id == te_class || id == te_thread || id == te_mzout || id == te_mzerr;
}

}  // namespace murvo
