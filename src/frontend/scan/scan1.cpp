// Pass 1: resolves the types that declarations and signatures name.

#include "frontend/murvo_lookup.h"
#include "frontend/murvo_scan.h"
#include "frontend/refuse.h"
#include "frontend/scan/walk.h"

namespace murvo {
namespace {

// ScanWalk does the descent and calls these two functions at declarations and function
// definitions. They start further walks with the same pass for brackets and bodies.
constexpr ScanWalk::Pass kPass{"(pass 1) type resolution scan", type_engine_scan1_exp_decl,
                               type_engine_scan1_func_def};

bool resolve_return_type(Murvo_Env& env, a_Func_Def_& def) {
    def.ret_type = type_engine_find_type(env, def.type_decl.id_list);
    if (!def.ret_type) return refuse(def.line, "... in return type of function '%s' ...", def.name);

    // A plain `void` result returns here and is accepted. The size check below applies to arrays,
    // so `void[]` is refused.
    const auto& array = def.type_decl.array;
    if (!array) return true;
    if (!array->exp_list.empty()) {
        refuse(array->line, "function '%s':", def.name);
        return refuse(array->line, "return array type must be defined with empty []'s");
    }
    if (def.ret_type->size == 0) return refuse_void_variable(array->line);
    // Wraps the named type in an array of the written depth: `int[][] f()` gets depth 2 over int.
    // From here on ret_type is the whole type, not the named one.
    def.ret_type = new_array_type(env, &t_array, array->depth, def.ret_type, env.curr);
    return true;
}

}  // namespace

bool type_engine_scan1_prog(Murvo_Env& env, a_Program_* program, te_HowMuch how_much) {
    return ScanWalk(env, kPass).program(program, how_much);
}

bool type_engine_scan1_class_def(Murvo_Env& env, a_Class_Def_& def) {
    return ScanWalk(env, kPass).class_def(def);
}

bool type_engine_scan1_stmt_list(Murvo_Env& env, a_Stmt_List& list) {
    return ScanWalk(env, kPass).stmt_list(list);
}

bool type_engine_scan1_stmt(Murvo_Env& env, a_Stmt_* stmt) {
    return ScanWalk(env, kPass).stmt(stmt);
}

bool type_engine_scan1_exp(Murvo_Env& env, a_Exp_List& list) {
    return ScanWalk(env, kPass).exp_list(list);
}

bool type_engine_scan1_exp_decl(Murvo_Env& env, a_Exp_Decl_& decl) {
    // Holds the named type without the brackets of any variable, since `int a, b[2]` shares one
    // named type. The second pass adds the array for each variable.
    decl.resolved_type = type_engine_find_type(env, decl.type_decl.id_list);
    if (!decl.resolved_type) return refuse(decl.line, "... in declaration ...");
    for (a_Var_Decl_& var : decl.var_decl_list) {
        // The bracket expressions are walked too, because they may contain declarations whose
        // types need resolving.
        if (var.array && !ScanWalk(env, kPass).brackets(*var.array)) return false;
    }
    return true;
}

bool type_engine_scan1_func_def(Murvo_Env& env, a_Func_Def_& def) {
    if (type_engine_check_reserved(env, def.name, def.line)) {
        return refuse(def.line, "...in function definition '%s'", def.name);
    }
    if (!resolve_return_type(env, def)) return false;
    for (size_t i = 0; i < def.arg_list.size(); ++i) {
        a_Arg_& arg = def.arg_list[i];
        // Like resolved_type, this is the bare named type; declare_arguments() later replaces it
        // with the full one.
        arg.type = type_engine_find_type(env, arg.type_decl.id_list);
        if (!arg.type) {
            // Arguments are counted from one in messages, so index 0 is reported as argument 1.
            return refuse(arg.line, "... in argument %s '%s' of function '%s(.)' ...", i + 1,
                          arg.var_decl.name, def.name);
        }
    }
    return ScanWalk(env, kPass).function_body(def);
}

}  // namespace murvo
