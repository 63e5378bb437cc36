// Class definitions and whole programs.

#include "frontend/check/expressions.h"
#include "frontend/murvo_scan.h"
#include "frontend/scan/walk.h"

namespace murvo {
namespace {

int count_generations(const Murvo_Type* type) {
    int generations = 0;
    for (; type; type = type->parent) ++generations;
    return generations;
}

Murvo_Type* find_parent(Murvo_Env& env, const a_Class_Def_& def) {
    const a_Id_List_& path = def.ext.extend_id;
    const int line = def.ext.line;
    if (path.names.empty()) return &t_object;

    Murvo_Type* parent = type_engine_find_type(env, path);
    if (!parent) {
        return refuse(line, "undefined super class '%s' in definition of class '%s'", type_path(path),
                      def.type);
    }
    if (isprim(parent)) {
        refuse(line, "cannot extend primitive type '%s'", parent);
        return refuse(line, "...(note: primitives types are 'int', 'float', 'time', and 'dur')");
    }
    if (is_abstract(parent)) return refuse(line, "cannot extend type '%s'", parent);
    // This also rules out cycles, and a class extending one that it encloses or is enclosed by.
    if (!parent->is_complete) {
        refuse(line, "cannot extend incomplete type '%s'", parent);
        return refuse(line, "...(note: the parent's declaration must preceed child's)");
    }
    if (count_generations(parent) > kMaxDepth) {
        return refuse(line, "class '%s' cannot have more than %s ancestors", def.type, size_t{kMaxDepth});
    }
    return parent;
}

/// Lets a call above a method's definition reach the ancestors' overloads too.
void link_overloads_to_parent(a_Class_Def_& def) {
    for (a_Section_& section : def.body) {
        if (const auto* method = std::get_if<a_Func_Def>(&section)) {
            (*method)->mz_func->parent_value = type_engine_find_value(def.type->parent, (*method)->name);
        }
    }
}

bool check_sections(Murvo_Env& env, std::vector<a_Section_>& sections, te_HowMuch how_much) {
    return for_each_section(
        sections, how_much,
        [&](a_Stmt_List& list) {
            if (env.class_def) env.class_def->has_constructor = true;
            return type_engine_check_stmt_list(env, list);
        },
        [&](a_Func_Def_& def) { return type_engine_check_func_def(env, def); },
        [&](a_Class_Def_& def) { return type_engine_check_class_def(env, def); });
}

}  // namespace

bool type_engine_check_class_def(Murvo_Env& env, a_Class_Def_& def) {
    Murvo_Type* parent = find_parent(env, def);
    if (!parent) return false;
    Murvo_Type* type = def.type;
    type->parent = parent;
    inherit_layout(type);
    link_overloads_to_parent(def);

    env.enter_class(type);
    const bool passed = check_sections(env, def.body, te_do_all);
    env.leave_class();
    if (!passed) return false;

    type->object_size = type->info->offset;
    type->is_complete = true;
    return true;
}

bool type_engine_check_context(Murvo_Env& env, Murvo_Context& context, te_HowMuch how_much) {
    const PassLog log("(pass 3) type-checking context", context, how_much);
    if (!context.parse_tree) return refuse(0, "internal error: context->parse_tree NULL!");
    context.has_error = !check_sections(env, context.parse_tree->sections, how_much);
    return !context.has_error;
}

void type_engine_check_prog(Murvo_Env& env, a_Program tree, std::string_view file_name) {
    EM_log(LOG_FINE, "type-checking program '%s' - passes 0, 1, 2, 3...", std::string(file_name).c_str());
    const LogIndent indent;
    const auto context = type_engine_make_context(std::move(tree), file_name);
    a_Program_* program = context->parse_tree.get();
    env.reset();
    type_engine_load_context(env, *context);
    if (type_engine_scan0_prog(env, program) && type_engine_scan1_prog(env, program) &&
        type_engine_scan2_prog(env, program)) {
        type_engine_check_context(env, *context);
    }
    env.global()->rollback();
    type_engine_unload_context(env);
}

}  // namespace murvo
