// The functions that share a name.
#pragma once

#include "frontend/murvo_type.h"

namespace murvo {

/// The first of the function's overloads, or else of those in the ancestors, that `suits`. `func` is the
/// first definition of its name, or null.
template <class Predicate>
Murvo_Func* find_overload(Murvo_Func* func, Predicate suits) {
    for (; func; func = func->parent_value ? func->parent_value->func_ref : nullptr) {
        for (Murvo_Func* overload = func; overload; overload = overload->next) {
            if (suits(*overload)) return overload;
        }
    }
    return nullptr;
}

}  // namespace murvo
