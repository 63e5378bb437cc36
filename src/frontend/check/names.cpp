// Names and member accesses.

#include "frontend/check/expressions.h"

namespace murvo {
namespace {

/// The names that have no value record, since what they stand for depends on the running shred or machine.
struct Keyword {
    std::string_view name;
    NameMeaning meaning;
    Murvo_Type* type;
};

Murvo_Type* check_keyword(a_Exp_Primary_& name) {
    // Built on each call, so `g_t_dac` and `g_t_adc` are read at the time of the check.
    const Keyword keywords[] = {
        {"now", NameMeaning::Now, &t_time},
        {"me", NameMeaning::Me, &t_shred},
        {"dac", NameMeaning::Dac, g_t_dac},
        {"adc", NameMeaning::Adc, g_t_adc},
        {"blackhole", NameMeaning::Blackhole, &t_ugen},
    };
    for (const Keyword& keyword : keywords) {
        if (keyword.name != name.var->name) continue;
        name.meaning = keyword.meaning;
        // `now` is the one keyword that can be assigned to, so it alone is marked as a variable.
        // `has_storage` then excludes it where an address is needed.
        name.s_meta = keyword.meaning == NameMeaning::Now ? ae_meta_var : ae_meta_value;
        return keyword.type;
    }
    // Null means that the name is no keyword, which is not an error; no message has been printed
    // and the caller goes on to look the name up.
    return nullptr;
}

// False in code directly in a class body, where no function is being checked, so `this` is allowed
// there.
bool in_static_function(const Murvo_Env& env) {
    return env.func && !env.func->is_member;
}

Murvo_Type* check_this(Murvo_Env& env, a_Exp_Primary_& name) {
    if (!env.class_def)
        return refuse(name.line, "keyword 'this' can be used only inside class definition...");
    if (in_static_function(env))
        return refuse(name.line, "keyword 'this' cannot be used inside static functions...");
    name.meaning = NameMeaning::This;
    name.s_meta = ae_meta_value;
    return env.class_def;
}

/// The open blocks and the class itself, then its ancestors, then the enclosing namespaces.
Murvo_Value* find_name(Murvo_Env& env, S_Symbol name, int line) {
    Murvo_Value* value = env.curr->value_scope.lookup(name, Climb::Outward);
    // Ancestors come before the enclosing namespaces, so an inherited member wins over an outer
    // variable with the same name.
    if (!value && env.class_def) value = type_engine_find_value(env.class_def->parent, name);
    return value ? value : type_engine_find_value(env, name, Climb::Outward, line);
}

/// What is common to a name and a member access once the value is known.
Murvo_Type* use_value(Murvo_Env& env, a_Exp_& access, const Murvo_Value& value) {
    // Only variables can be assigned to; constants, functions and class names are plain values.
    // This is set before the object test, so it is filled in even when the access is refused.
    access.s_meta = value.meaning == NameMeaning::Variable ? ae_meta_var : ae_meta_value;
    // Whether a function needs an object depends on the overload that the call chooses.
    return value.func_ref || require_object_for(env, access, value) ? value.type : nullptr;
}

/// The class whose static members a base of this type gives access to, or null if the base is an object.
Murvo_Type* named_class(const Murvo_Type* base) {
    // A class name used as an expression has the class type itself, with the class it names in
    // `array_type`.
    return base->type_id == te_class ? base->array_type : nullptr;
}

Murvo_Type* check_component(a_Exp_Dot_Member_& member) {
    const bool complex = member.t_base->type_id == te_complex;
    const std::string& name = member.name->name;
    // The comparison's result is the index: `im` and `phase` give 1, anything else 0. That is why
    // the next line must still test for `re` or `mag` before accepting 0.
    member.component = name == (complex ? "im" : "phase");
    if (member.component == 1 || name == (complex ? "re" : "mag")) return &t_float;
    return refuse(member.line, "type '%s' has no member named '%s'...", member.t_base, member.name);
}

}  // namespace

// Tries `this`, then the keywords, then declared names, so a variable named like a keyword cannot
// be reached through a bare name. The node's `value` and `meaning` are filled in only after every
// test has passed.
Murvo_Type* type_engine_check_exp_name(Murvo_Env& env, a_Exp_Primary_& name) {
    if (name.var->name == "this") return check_this(env, name);
    if (Murvo_Type* type = check_keyword(name)) return type;

    Murvo_Value* value = find_name(env, name.var, name.line);
    if (!value && env.class_def) {
        return refuse(name.line, "undefined variable/member '%s' in class/namespace '%s'...", name.var,
                      env.class_def);
    }
    if (!value) return refuse(name.line, "undefined variable '%s'...", name.var);
    if (!use_value(env, name, *value)) return nullptr;
    // A member can be found in its class before its declaration has been checked, so finding the
    // name is not enough.
    if (!value->decl_checked)
        return refuse(name.line, "variable/member '%s' is used before declaration...", name.var);

    name.value = value;
    name.meaning = value->meaning;
    // The constant's number is copied into the node, so later steps can read it like that of a
    // literal.
    if (name.meaning == NameMeaning::IntConstant) name.num = value->addr->integer;
    if (name.meaning == NameMeaning::FloatConstant) name.fnum = value->addr->real;
    return value->type;
}

// Pairs are dealt with first, as their components are fixed names and not entries in a namespace.
// For other bases the lookup goes to the class named by the base, if it is a class name, or else
// to the type of the object.
Murvo_Type* type_engine_check_exp_dot_member(Murvo_Env& env, a_Exp_Dot_Member_& member) {
    member.t_base = single_type(*member.base);
    if (!member.t_base) return nullptr;
    if (member.t_base->kind() == Kind::Pair) return check_component(member);

    const Murvo_Type* named = named_class(member.t_base);
    const Murvo_Type* type = named ? named : member.t_base;
    const int line = member.base->line;
    if (!type->info)
        return refuse(line, "type '%s' does not have members - invalid use in dot expression", type);
    if (member.name->name == "this") {
        // A class name has no instance that `this` could stand for, whereas an object has one.
        if (named) return refuse(member.line, "keyword 'this' must be associated with object instance...");
        if (in_static_function(env))
            return refuse(member.line, "keyword 'this' cannot be used inside static functions...");
    }
    member.value = type_engine_find_value(type, member.name);
    if (!member.value) return refuse(line, "class '%s' has no member '%s'", type, member.name);
    return use_value(env, member, *member.value);
}

// A member access needs an object on its left, so it fails only when the base is a class name. A
// bare name relies on the object of the running code, which a static function lacks.
bool require_object_for(Murvo_Env& env, const a_Exp_& access, const Murvo_Value& member) {
    if (!member.is_member) return true;
    if (const auto* dot = access.try_as<a_Exp_Dot_Member_>()) {
        const Murvo_Type* named = named_class(dot->t_base);
        return !named ||
               refuse(dot->line, "cannot access member '%s.%s' without object instance...", named, dot->name);
    }
    const S_Symbol name = access.as<a_Exp_Primary_>().var;
    if (in_static_function(env))
        return refuse(access.line, "non-static member '%s' used from static function...", name);
    // The current class must be the owner or descend from it. Code in a nested class can find a
    // member of the enclosing class by name, but its own object is of another class and does not
    // hold that member.
    if (isa(env.class_def, member.owner_class)) return true;
    return refuse(access.line, "non-static member '%s.%s' used from nested class '%s'...", member.owner_class,
                  name, env.class_def);
}

std::string type_engine_print_exp_dot_member(const a_Exp_Dot_Member_& member) {
    // The base has no type if it failed its check or has not been checked yet, and a message may
    // still need some text.
    if (!member.t_base) return "[error]";
    const Murvo_Type* named = named_class(member.t_base);
    return (named ? named : member.t_base)->str() + '.' + member.name->name;
}

}  // namespace murvo
