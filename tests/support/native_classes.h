// The native classes of an engine that runs in the test's own process, for tests that cover them all.
#pragma once

#include <algorithm>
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

/// The functions that the class itself declares, in order.
inline std::vector<const Murvo_Func*> own_functions(const Murvo_Type& type) {
    const Murvo_Env& env = *Murvo_Env::instance();
    const Murvo_Context* const core_and_modules[] = {&env.global_context, env.kept_contexts.front().get()};
    std::vector<const Murvo_Func*> functions;
    for (const Murvo_Context* context : core_and_modules) {
        for (const auto& func : context->made_funcs) {
            if (func->value->owner_class == &type) functions.push_back(func.get());
        }
    }
    return functions;
}

}  // namespace murvo::test
