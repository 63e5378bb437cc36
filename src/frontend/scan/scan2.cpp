// Pass 2: makes a value for every variable, and a function record for every definition.

#include "frontend/murvo_lookup.h"
#include "frontend/murvo_scan.h"
#include "frontend/refuse.h"
#include "frontend/scan/walk.h"

namespace murvo {
namespace {

// Declarations and function definitions reach the two functions named here; the rest of the
// descent is left to ScanWalk.
constexpr ScanWalk::Pass kPass{"(pass 2) type verification scan", type_engine_scan2_exp_decl,
                               type_engine_scan2_func_def};

Refusal refuse_primitive_reference(int line, const Murvo_Type* type) {
    refuse(line, "cannot declare references (@) of primitive type '%s'...", type);
    return list_primitive_types(line);
}

/// Gives the variable its value, whose type is the named one under the variable's own brackets.
Murvo_Value* make_variable(Murvo_Env& env, const a_Type_Decl_& type_decl, Murvo_Type* type,
                           a_Var_Decl_& var) {
    if (var.array) type = new_array_type(env, &t_array, var.array->depth, type, env.curr);
    // Empty brackets make a reference just as @ does: `int a[]` is a reference, while `int a[4]`
    // is one only if the type carries @.
    var.is_ref = type_decl.ref || (var.array && var.array->exp_list.empty());
    var.value = env.context->new_Murvo_Value(type, var.name->name);
    var.value->owner = env.curr;
    return var.value;
}

bool declare_variable(Murvo_Env& env, const a_Exp_Decl_& decl, a_Var_Decl_& var) {
    if (type_engine_check_reserved(env, var.name, var.line))
        return refuse(var.line, "...in variable declaration");
    // Must come before the value is added below, or the variable would find itself.
    if (env.curr->lookup_value(var.name, Climb::Block)) {
        return refuse(var.line, "'%s' has already been defined in the same scope...", var.name);
    }
    if (var.array && !ScanWalk(env, kPass).brackets(*var.array)) return false;

    Murvo_Value* value = make_variable(env, decl.type_decl, decl.resolved_type, var);
    // A variable inside a function has no owner class, even when the function belongs to one. A
    // member must stand directly in the class body, at scope depth 0, and not be static; a static
    // one still records its owner class.
    value->owner_class = env.func ? nullptr : env.class_def;
    value->is_member = env.class_def && env.class_scope_depth == 0 && !decl.is_static;
    value->is_top_level = !env.class_def && !env.func;
    value->addr = var.addr;
    value->decl_checked = false;
    env.curr->value_scope.add(var.name, value);
    return true;
}

// Builds the record, a type of its own and a constant value, all linked to each other, so that a
// function can be handled like any other value. The name combines the definition's name, overload
// number and namespace: the first `f` in `Foo` is `f@0@Foo`, the next `f@1@Foo`.
Murvo_Func* make_function(Murvo_Env& env, a_Func_Def_& def, uint32_t overload) {
    Murvo_Func* func = env.context->new_Murvo_Func();
    func->name = def.name->name + '@' + std::to_string(overload) + '@' + env.curr->name;
    func->def = &def;
    func->ret_type = def.ret_type;
    func->is_member = env.class_def && def.static_decl != ae_key_static;
    func->is_native = def.is_native;

    Murvo_Type* type = env.context->new_Murvo_Type();
    *type = Murvo_Type(te_function, "[function]", &t_function, kSlotSize);
    type->func = func;

    Murvo_Value* value = func->value = env.context->new_Murvo_Value(type, func->name);
    value->meaning = NameMeaning::Function;
    value->is_const = true;
    value->is_member = func->is_member;
    value->is_top_level = !env.class_def;
    value->owner = env.curr;
    value->owner_class = env.class_def;
    value->func_ref = func;
    return func;
}

bool declare_arguments(Murvo_Env& env, a_Func_Def_& def) {
    // Needs mz_func, so make_function() has to run first. A member function reserves the first
    // slot, ahead of its arguments.
    def.stack_depth = def.mz_func->is_member ? kSlotSize : 0;
    for (size_t i = 0; i < def.arg_list.size(); ++i) {
        a_Arg_& arg = def.arg_list[i];
        a_Var_Decl_& var = arg.var_decl;
        if (arg.type->size == 0) return refuse_void_variable(arg.line);
        if (type_engine_check_reserved(env, var.name, arg.line)) {
            return refuse(arg.line, "in function '%s'", def.name);
        }
        // Tests the named type, before any array is put around it, so a reference to an array of
        // primitives is refused as well.
        if (isprim(arg.type) && arg.type_decl.ref) return refuse_primitive_reference(arg.line, arg.type);
        if (var.array && !verify_array(*var.array)) return false;
        if (var.array && !var.array->exp_list.empty()) {
            refuse(arg.line, "in function '%s':", def.name);
            return refuse(arg.line, "argument %s '%s' must be defined with empty []'s", i + 1, var.name);
        }
        Murvo_Value* value = make_variable(env, arg.type_decl, arg.type, var);
        // Each argument starts where the one before ended. In a member function, two arguments of
        // 8 bytes lie at kSlotSize and kSlotSize + 8, and stack_depth ends at kSlotSize + 16.
        value->offset = def.stack_depth;
        arg.type = value->type;
        def.stack_depth += value->type->size;
        // Arguments are recorded on the function and not entered into the current scope here.
        def.mz_func->args.push_back(value);
    }
    return true;
}

/// Scripts reach an overload through the first definition of its name, so only that has the plain name.
bool enter_function(Murvo_Env& env, const a_Func_Def_& def, Murvo_Func* first) {
    Murvo_Func* func = def.mz_func;
    // A null first means that this definition is the first of its name.
    const S_Symbol name = first ? insert_symbol(func->name) : def.name;
    env.curr->value_scope.add(name, func->value);
    env.curr->func_scope.add(name, func);
    if (!first) return true;

    // Links the new overload directly behind the first. After `f`, `f@1` and `f@2` the list runs
    // from the first to `f@2` and then `f@1`, so its order is not that of definition.
    func->next = std::exchange(first->next, func);
    // Overloads may differ in arguments but not in return type. Comparing with the first suffices,
    // as every earlier overload had to match it too.
    if (equals(func->ret_type, first->ret_type)) return true;
    const std::string& owner = env.class_def ? env.class_def->name : env.global()->name;
    refuse(def.line, "function signatures differ in return type...");
    return refuse(def.line, "function '%s.%s' matches '%s.%s' but cannot overload...", owner, def.name, owner,
                  def.name);
}

}  // namespace

bool type_engine_scan2_prog(Murvo_Env& env, a_Program_* program, te_HowMuch how_much) {
    return ScanWalk(env, kPass).program(program, how_much);
}

bool type_engine_scan2_class_def(Murvo_Env& env, a_Class_Def_& def) {
    return ScanWalk(env, kPass).class_def(def);
}

bool type_engine_scan2_stmt_list(Murvo_Env& env, a_Stmt_List& list) {
    return ScanWalk(env, kPass).stmt_list(list);
}

bool type_engine_scan2_stmt(Murvo_Env& env, a_Stmt_* stmt) {
    return ScanWalk(env, kPass).stmt(stmt);
}

bool type_engine_scan2_exp(Murvo_Env& env, a_Exp_List& list) {
    return ScanWalk(env, kPass).exp_list(list);
}

bool type_engine_scan2_exp_decl(Murvo_Env& env, a_Exp_Decl_& decl) {
    const Murvo_Type* type = decl.resolved_type;
    const bool ref = decl.type_decl.ref;
    if (type->size == 0) return refuse_void_variable(decl.line);
    // A class that held itself by value would have no finite size. A reference to its own type is
    // allowed, and so is a variable of that type inside one of its functions, where the scope is
    // deeper.
    if (!ref && env.class_def && env.class_scope_depth == 0 && equals(type, env.class_def)) {
        return refuse(decl.line, "...(note: object of type '%s' declared inside itself)", type);
    }
    // Strings are refused as references along with the primitive types.
    if (ref && (isprim(type) || isa(type, &t_string))) return refuse_primitive_reference(decl.line, type);
    for (a_Var_Decl_& var : decl.var_decl_list) {
        if (!declare_variable(env, decl, var)) return false;
    }
    return true;
}

bool type_engine_scan2_func_def(Murvo_Env& env, a_Func_Def_& def) {
    if (env.func) return refuse_nested_function(def.line);
    // Overloads are entered under their numbered names, so a function found under the plain name
    // is the first definition and the one that keeps the count.
    Murvo_Value* namesake = env.curr->lookup_value(def.name, Climb::Block);
    if (namesake && !namesake->func_ref) {
        return refuse(def.line, "function name '%s' is already used by another value", def.name);
    }
    // The count is raised before use: the first definition gets 0, the second 1, the third 2.
    def.mz_func = make_function(env, def, namesake ? ++namesake->overload_count : 0);
    if (isprim(def.ret_type) && def.type_decl.ref) {
        return refuse_primitive_reference(def.type_decl.line, def.ret_type);
    }
    // The arguments come first, so a function whose arguments are refused never enters the scope
    // or the overload list.
    if (!declare_arguments(env, def) || !enter_function(env, def, namesake ? namesake->func_ref : nullptr)) {
        return false;
    }
    // Marks the body as being inside a function: declare_variable() reads this to tell locals from
    // class variables, and a definition met meanwhile is refused as nested. It is cleared after
    // success and failure alike, since otherwise the next function would be refused.
    env.func = def.mz_func;
    const bool passed = ScanWalk(env, kPass).function_body(def);
    env.func = nullptr;
    return passed;
}

}  // namespace murvo
