/*
 * Recognises paths that are neither regular files nor directories, and opens paths in non-blocking
 * mode.
 */
#include "base/file_access.h"

#include <fcntl.h>

#include <filesystem>

namespace murvo {

bool may_block(const std::string& path) {
    // With an error code passed, a missing path gives false instead of an exception.
    std::error_code ignored;
    return std::filesystem::is_other(path, ignored);
}

int open_without_waiting(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}

}  // namespace murvo
