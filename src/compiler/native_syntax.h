// Builds, for a native function or variable, the syntax that a script would have written.
#pragma once

#include <optional>
#include <string_view>

#include "compiler/murvo_dl.h"
#include "frontend/murvo_absyn.h"

namespace murvo {

/// Splits a type name such as "Outer.Inner[][]" into its path and its number of dimensions.
std::optional<a_Id_List_> str2list(std::string_view text, uint32_t& array_depth);
std::optional<a_Id_List_> str2list(std::string_view text);

/// Null, after error lines, when a type name is malformed.
a_Func_Def make_dll_as_fun(const Murvo_DL_Func& function, bool is_static);
std::unique_ptr<a_Exp_Decl_> make_dll_as_decl(const Murvo_DL_Value& variable, bool is_static);

}  // namespace murvo
