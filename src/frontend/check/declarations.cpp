// Declarations and `new`.

#include "frontend/check/expressions.h"

namespace murvo {
namespace {

bool check_sizes(Murvo_Env& env, a_Array_Sub_& array) {
    return check_each(env, array.exp_list) && require_one_per_pair(array) &&
           type_engine_check_array_subscripts(array.exp_list);
}

Refusal refuse_instance(int line, const Murvo_Type* type) {
    return refuse(line, "cannot instantiate type '%s'...", type);
}

// The offset is taken before the counter grows: with `members.offset` at 8 and a size of 8, the
// value sits at 8 and the next member at 16. References also go into `reference_offsets`, so the
// list stays in step with the layout only if members are placed through here.
void place_member(Murvo_Namespace& members, Murvo_Value& value) {
    value.offset = members.offset;
    members.offset += value.type->size;
    if (value.type->kind() == Kind::Reference) members.reference_offsets.push_back(value.offset);
}

// Statics count in `class_data_size`, separately from `offset`, so adding one never moves the
// members of an object.
void place_static(Murvo_Namespace& members, Murvo_Value& value) {
    value.is_static = true;
    value.offset = members.class_data_size;
    members.class_data_size += value.type->size;
}

// Does the name check before any space is given out, so a clash with a superclass leaves both
// offset counters as they were. The size expressions are also checked first, since a failure there
// returns before placement.
bool check_variable(Murvo_Env& env, const a_Exp_Decl_& decl, a_Var_Decl_& var) {
    Murvo_Value& value = *var.value;
    const bool in_class_body = env.class_def && env.class_scope_depth == 0;
    if (const Murvo_Value* inherited =
            in_class_body ? type_engine_find_value(env.class_def->parent, var.name) : nullptr) {
        // The name of a nested class has no owner class, but its namespace is named after that class.
        return refuse(var.line, "'%s' has already been defined in super class '%s'...", var.name,
                      inherited->owner->name);
    }
    // An empty `[]` skips the size check, which needs at least one expression to look at.
    if (var.array && !var.array->exp_list.empty() && !check_sizes(env, *var.array)) return false;

    if (value.is_member) {
        place_member(*env.curr, value);
    } else if (decl.is_static) {
        if (!in_class_body) return refuse(decl.line, "static variables must be declared at class scope...");
        if (isobj(value.type) && !var.is_ref) {
            refuse(var.line, "cannot declare static non-primitive objects (yet)...");
            return refuse(var.line, "...(hint: declare as ref (@) & initialize outside for now)");
        }
        place_static(*env.curr, value);
    }
    // A reference to an abstract type passes, because declaring it makes no object.
    if (!var.is_ref && is_abstract(decl.resolved_type)) return refuse_instance(var.line, decl.resolved_type);

    // `type_engine_check_exp_name` refuses a name until this flag is set, so it must come after
    // the variable's own size expressions have been checked. In a class body the name is not added
    // to the scope here; elsewhere this is where it becomes visible.
    value.decl_checked = true;
    if (!in_class_body) env.curr->value_scope.add(var.name, &value);
    return true;
}

}  // namespace

// Stops at the first variable that fails. The result is the type of the last variable, so the list
// must not be empty.
Murvo_Type* type_engine_check_exp_decl(Murvo_Env& env, a_Exp_Decl_& decl) {
    for (a_Var_Decl_& var : decl.var_decl_list) {
        if (!check_variable(env, decl, var)) return nullptr;
    }
    return decl.var_decl_list.back().value->type;
}

Murvo_Type* type_engine_check_exp_new(Murvo_Env& env, a_Exp_Unary_& unary) {
    Murvo_Type* type = type_engine_find_type(env, unary.type_decl.id_list);
    if (!type) return refuse(unary.line, "... in 'new' expression ...");
    const bool ref = unary.type_decl.ref;
    // `void` is refused even as a reference; the other abstract types are refused only when an
    // object would have to be made.
    if (type->type_id == te_void || (!ref && is_abstract(type))) return refuse_instance(unary.line, type);

    if (unary.array) {
        if (!verify_array(*unary.array)) return nullptr;
        if (unary.array->exp_list.empty()) return refuse(unary.line, "cannot use empty [] with 'new'...");
        if (!check_sizes(env, *unary.array)) return nullptr;
        // Arrays return before the primitive and reference tests below, so `new int[3]` passes
        // while `new int` is refused.
        return new_array_type(env, &t_array, unary.array->depth, type, env.curr);
    }
    if (isprim(type)) {
        refuse(unary.line, "cannot instantiate/(new) primitive type '%s'...", type);
        return list_primitive_types(unary.line);
    }
    if (ref) return refuse(unary.line, "cannot instantiate/(new) single object references (@)...");
    return type;
}

}  // namespace murvo
