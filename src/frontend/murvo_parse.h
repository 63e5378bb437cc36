// From source text to a syntax tree.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/murvo_absyn.h"

namespace murvo {

/// Ends a parse that may go fewer levels deep than its text nests, before anything has been reported.
struct NestsDeeper {};

/// The tree, or null after an error line. Error lines name `file_name` from here until the next parse. A
/// parse that may go less than the deepest nesting that a text may have throws `NestsDeeper` where the text
/// goes deeper.
a_Program murvo_parse(std::string_view file_name, std::string_view text, int most_levels = kMaxDepth);

/// A quick estimate from below of the levels of nesting that a parse of the text reaches, found without
/// parsing it: its deepest nesting of brackets, less one, as a function's head and body are brackets but no
/// level.
int nesting_at_least(std::string_view text);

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
