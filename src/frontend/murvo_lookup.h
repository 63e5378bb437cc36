// Resolving the names of types, namespaces and values; deprecated and reserved names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frontend/murvo_env.h"

namespace murvo {

/// The names from `first` on, joined with dots.
std::string type_path(const a_Id_List_& path, size_t first = 0);

/// The type that a dotted name stands for where the environment is, or null after an error line.
Murvo_Type* type_engine_find_type(Murvo_Env& env, const a_Id_List_& path);
/// A type at the namespace's own level, or null.
Murvo_Type* type_engine_find_type(const Murvo_Namespace* nspc, S_Symbol name);
/// The type that the path's first name used to stand for, or null.
Murvo_Type* type_engine_find_deprecated_type(Murvo_Env& env, const a_Id_List_& path);
/// The members of a dotted class name, which may begin with "global". Null after an error line.
Murvo_Namespace* type_engine_find_nspc(Murvo_Env& env, const a_Id_List_& path);

/// Looking outward, an old class name leads to the new class, with a warning at `line`.
Murvo_Value* type_engine_find_value(Murvo_Env& env, S_Symbol name, Climb climb, int line);

std::optional<std::string> type_engine_get_deprecate(Murvo_Env& env, std::string_view old_name);
bool type_engine_register_deprecate(Murvo_Env& env, std::string_view old_name, std::string_view new_name);

/// True, after an error line, when the name may not be declared.
bool type_engine_check_reserved(Murvo_Env& env, S_Symbol name, int line);

}  // namespace murvo
