// Messages as lines of text, in patch files and as a user types them.
//
// Blanks part the atoms. A semicolon, a comma and a variable such as $1 are atoms of their own kinds.
// Double quotes make a symbol of whatever stands between them, and a backslash takes the next character
// as it is; "\n" is a line end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/max/max_api.h"

namespace murvo::max {

/// `whole`, when given, tells whether the line closes every double quote that it opens.
std::vector<t_atom> parse_atoms(std::string_view line, bool* whole = nullptr);
/// One line, without its end, which `parse_atoms` reads back exactly.
std::string format_atoms(Atoms atoms);

/// The name of a symbol; empty for any other atom.
std::string_view name_of(const t_atom& atom);

}  // namespace murvo::max
