// From source text to a syntax tree.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/murvo_absyn.h"

namespace murvo {

/// The tree, or null after an error line. Error lines name `file_name` from here until the next parse. A
/// parse that runs out of stack throws `OutOfStack` before it has reported anything.
a_Program murvo_parse(std::string_view file_name, std::string_view text);

/// Makes error lines name no file.
void reset_parse();

/// Opens a regular file for reading. Failing that, tries once more with ".mz" appended to `path`, unless it
/// holds that already. The caller closes the stream.
std::FILE* open_cat_mz(std::string& path);

/// The hook through which an editor asks for the parts of a line to highlight. There are none.
struct SyntaxQuery {
    bool parseLine(std::string_view, std::vector<std::string_view>& tokens) const {
        tokens.clear();
        return true;
    }
};

}  // namespace murvo
