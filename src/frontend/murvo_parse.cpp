#include "frontend/murvo_parse.h"

#include <filesystem>

#include "base/murvo_errmsg.h"
#include "frontend/parse/parser.h"

namespace murvo {
namespace {

/// Opening a pipe would make the caller wait, and a device may never end.
std::FILE* open_regular_file(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored) ? std::fopen(path.c_str(), "rbe") : nullptr;
}

}  // namespace

a_Program murvo_parse(std::string_view file_name, std::string_view text) {
    EM_reset(file_name);
    EM_tokPos = 1;
    try {
        return Parser(text).program();
    } catch (const Parser::Error& error) {
        EM_error(EM_tokPos, "%s", error.message);
        return nullptr;
    }
}

void reset_parse() {
    EM_change_file({});
}

std::FILE* open_cat_mz(std::string& path) {
    std::FILE* file = open_regular_file(path);
    if (file || path.find(".mz") != path.npos || path.find(".MZ") != path.npos) return file;
    path += ".mz";
    return open_regular_file(path);
}

}  // namespace murvo
