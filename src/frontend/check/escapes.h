// The escape sequences of string literals.
#pragma once

#include <string>

namespace murvo {

/// Replaces each escape sequence by the byte it stands for. False after an error at `line`.
bool escape_str(std::string& text, int line);

}  // namespace murvo
