/*
 * Runs the parser over a text and reports what it refuses, illegal characters before the syntax
 * error, and opens source files by name.
 */
#include "frontend/murvo_parse.h"

#include <filesystem>
#include <optional>

#include "base/file_access.h"
#include "base/murvo_errmsg.h"
#include "frontend/parse/parser.h"

namespace murvo {
namespace {

std::FILE* open_regular_file(const std::string& path) {
    std::error_code ignored;
    // Tested before fopen, which on Linux can open a directory for reading. The error code keeps
    // is_directory from throwing; a missing path then fails in fopen.
    if (may_block(path) || std::filesystem::is_directory(path, ignored)) return nullptr;
    return std::fopen(path.c_str(), "rbe");
}

}  // namespace

a_Program murvo_parse(std::string_view file_name, std::string_view text) {
    EM_reset(file_name);
    EM_tokPos = 1;
    Parser parser(text);
    a_Program program;
    std::optional<Parser::Error> error;
    try {
        program = parser.program();
    } catch (const Parser::Error& refusal) {
        error = refusal;
    }
    // Reported only here, so that a parse that runs out of stack has reported nothing.
    for (const int position : parser.illegal_characters()) EM_error(position, "illegal token");
    if (!error) return program;
    EM_error(error->position, "%s", error->message);
    return nullptr;
}

void reset_parse() {
    EM_change_file({});
}

std::FILE* open_cat_mz(std::string& path) {
    std::FILE* file = open_regular_file(path);
    // The ending counts anywhere in the path, so "a.mz.txt" gets no second try.
    if (file || path.find(".mz") != path.npos || path.find(".MZ") != path.npos) return file;
    // The caller's path keeps the addition even if the second try fails.
    path += ".mz";
    return open_regular_file(path);
}

}  // namespace murvo
