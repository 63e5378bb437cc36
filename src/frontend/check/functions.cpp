// Function definitions: overriding, the method table and the body.

#include "frontend/check/overloads.h"
#include "frontend/murvo_check.h"
#include "frontend/refuse.h"

namespace murvo {
namespace {

// Looks only in the superclasses, and leaves the result in `parent_value`, which
// `place_in_method_table` needs; it must therefore run first. Outside a class, or with no such
// name above, that is null. A function may share its name only with another function.
bool check_inherited_name(Murvo_Env& env, const a_Func_Def_& def) {
    Murvo_Value* inherited =
        env.class_def ? type_engine_find_value(env.class_def->parent, def.name) : nullptr;
    if (inherited && !inherited->func_ref) {
        refuse(def.line, "function name '%s' conflicts with previously defined value...", def.name);
        return refuse(def.line, "from super class '%s'...", inherited->owner->name);
    }
    def.mz_func->parent_value = inherited;
    return true;
}

// Code may be a written body or a native function pointer. The branches that refuse print their
// reason and then meet at the shared last line, which names the function; only the final `else`
// passes. A function in an interface needs no `pure` to go without code.
bool check_presence_of_code(const Murvo_Env& env, const a_Func_Def_& def) {
    const bool pure = def.static_decl == ae_key_pure;
    const bool in_interface = env.class_def && env.class_def->def && env.class_def->def->iface;
    const bool has_code = def.code || def.dl_func_ptr;
    if (pure && !env.class_def) {
        refuse(def.line, "non-class function cannot be declared as 'pure'...");
    } else if (in_interface && has_code) {
        refuse(def.line, "interface function signatures cannot contain code...");
    } else if (pure && has_code) {
        refuse(def.line, "'pure' function signatures cannot contain code...");
    } else if (!pure && !in_interface && !has_code) {
        refuse(def.line, "function declaration must contain code...");
        refuse(def.line, "(unless in interface, or is declared 'pure')");
    } else {
        return true;
    }
    return refuse(def.line, "...at function '%s'", def.name);
}

bool check_override(const Murvo_Type* type, const a_Func_Def_& def, const Murvo_Func& overridden) {
    const Murvo_Type* ancestor = overridden.value->owner_class;
    // Both sides must be instance functions: a static one has no slot to take over, and a `pure`
    // one cannot replace a function that already exists.
    if (!overridden.is_member || def.static_decl != ae_key_instance) {
        // The message blames whichever side rules the override out: the inherited function if it
        // is static, otherwise the new one with its own keyword.
        const bool pure = overridden.is_member && def.static_decl == ae_key_pure;
        refuse(def.line, "function '%s.%s' resembles '%s.%s' but cannot override...", type, def.name,
               ancestor, def.name);
        return refuse(def.line, "...(reason: '%s.%s' is declared as '%s')",
                      overridden.is_member ? type : ancestor, def.name, pure ? "pure" : "static");
    }
    if (equals(def.ret_type, overridden.ret_type)) return true;
    refuse(def.line, "function signatures differ in return type...");
    return refuse(def.line, "function '%s.%s' matches '%s.%s' but cannot override...", type, def.name,
                  ancestor, def.name);
}

/// A member function takes the slot of the function that it overrides, or else a new one.
bool place_in_method_table(Murvo_Env& env, const a_Func_Def_& def) {
    Murvo_Func& func = *def.mz_func;
    std::vector<Murvo_Func*>& table = env.curr->obj_v_table.funcs;
    const Murvo_Func* overridden = find_overload(
        func.parent_value ? func.parent_value->func_ref : nullptr,
        [&](const Murvo_Func& other) { return type_engine_compat_func(def, *other.def, 0, false); });
    if (overridden) {
        if (!check_override(env.class_def, def, *overridden)) return false;
        // Taking over the index makes a call through the table reach the new function, even where
        // the caller knows only the superclass. The inherited entries must already be in this
        // class's table, or the index would point past its end.
        func.vt_index = overridden->vt_index;
        func.name = func.value->name = overridden->name;
        table[func.vt_index] = &func;
    } else if (func.is_member) {
        // The index is read before the push: with three entries in the table, the new function
        // gets 3. Static functions get no slot.
        func.vt_index = table.size();
        table.push_back(&func);
    }
    return true;
}

// The arguments go into the same block as the body's statements, and `OpenBlock` closes it on each
// return.
bool check_body(Murvo_Env& env, a_Func_Def_& def) {
    const OpenBlock block(env);
    for (size_t i = 0; i < def.arg_list.size(); ++i) {
        const a_Var_Decl_& arg = def.arg_list[i].var_decl;
        // Only the innermost block is searched, so an argument may hide an outer name but not an
        // earlier argument.
        if (env.curr->lookup_value(arg.name, Climb::Block)) {
            const int line = def.arg_list[i].line;
            refuse(line, "in function '%s':", def.name);
            return refuse(line, "argument %s '%s' is already defined in this scope", i + 1, arg.name);
        }
        env.curr->value_scope.add(arg.name, arg.value);
    }
    // A function without written code passes here; `check_presence_of_code` has already decided
    // whether that is allowed.
    if (!def.code || type_engine_check_stmt_list(env, def.code->stmt_list)) return true;
    return refuse(0, "...in function '%s'", def.name);
}

}  // namespace

// The steps before the body run while `env.curr` is still the scope that holds the function, which
// is where the method table is found. `env.func` is set only around the body: it makes a nested
// definition fail and tells the name checks whether `this` is available. It is cleared whether or
// not the body passes.
bool type_engine_check_func_def(Murvo_Env& env, a_Func_Def_& def) {
    if (env.func) return refuse_nested_function(def.line);
    if (!check_inherited_name(env, def) || !check_presence_of_code(env, def) ||
        !place_in_method_table(env, def)) {
        return false;
    }
    env.func = def.mz_func;
    const bool passed = check_body(env, def);
    env.func = nullptr;
    return passed;
}

// Signatures match when the access keyword, the argument types and the argument count agree; the
// return type is left to `check_override`.
bool type_engine_compat_func(const a_Func_Def_& a, const a_Func_Def_& b, int line, bool print) {
    if (a.func_decl != b.func_decl) {
        if (!print) return false;
        refuse(line, "function signatures differ in access modifiers...");
        return refuse(line, "(both must be one of public/private/protected/function)...");
    }
    // Compares the arguments both have, then the counts. For `(int, float)` and `(int)` the loop
    // finds no difference, and the sizes 2 and 1 decide. With `print` off, `print &&` yields false
    // without a message.
    for (size_t i = 0; i < a.arg_list.size() && i < b.arg_list.size(); ++i) {
        if (equals(a.arg_list[i].type, b.arg_list[i].type)) continue;
        return print && refuse(line, "function signatures differ in argument %s's type...", i + 1);
    }
    if (a.arg_list.size() == b.arg_list.size()) return true;
    return print && refuse(line, "function signatures differ in number of arguments...");
}

}  // namespace murvo
