// The native classes of an engine that runs in the test's own process, for tests that cover them all.
#pragma once

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "frontend/murvo_env.h"

namespace murvo::test {

/// Those that have methods and that scripts can name, sorted by name.
inline std::vector<const Murvo_Type*> native_classes() {
    std::vector<const Murvo_Type*> classes;
    for (const Murvo_Type* type : Murvo_Env::instance()->global()->get_types()) {
        if (type->info && !type->info->obj_v_table.funcs.empty() && type->name[0] != '@')
            classes.push_back(type);
    }
    std::ranges::sort(classes, {}, &Murvo_Type::name);
    return classes;
}

/// The contexts that own the records of the core classes and of the modules.
inline std::array<const Murvo_Context*, 2> native_contexts() {
    const Murvo_Env& env = *Murvo_Env::instance();
    return {&env.global_context, env.kept_contexts.front().get()};
}

/// The functions that the class itself declares, in order.
inline std::vector<const Murvo_Func*> own_functions(const Murvo_Type& type) {
    std::vector<const Murvo_Func*> functions;
    for (const Murvo_Context* context : native_contexts()) {
        for (const auto& func : context->made_funcs) {
            if (func->value->owner_class == &type) functions.push_back(func.get());
        }
    }
    return functions;
}

/// The names of its own functions, members and constants.
inline std::set<std::string> own_names(const Murvo_Type& type) {
    std::set<std::string> names;
    for (const Murvo_Func* func : own_functions(type)) names.insert(func->def->name->name);
    for (const Murvo_Context* context : native_contexts()) {
        for (const auto& value : context->made_values) {
            if (value->owner_class == &type && !value->func_ref) names.insert(value->name);
        }
    }
    return names;
}

}  // namespace murvo::test
