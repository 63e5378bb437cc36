/*
 * Finds paths, moves whole files as unconverted bytes, and switches the process's working
 * directory for a TempFolder's lifetime.
 */
#include "support/files.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace murvo::test {

namespace fs = std::filesystem;

fs::path built(const fs::path& relative) {
    return MURVO_BUILD_DIR / relative;
}

fs::path source(const fs::path& relative) {
    return MURVO_SOURCE_DIR / relative;
}

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(file), {}};
}

void write_file(const fs::path& path, std::string_view bytes) {
    // A bare file name has an empty parent; made absolute, it gets the working directory.
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // Flushing here lets a late write error reach the check.
    if (!(file << bytes << std::flush)) throw std::runtime_error("cannot write " + path.string());
}

TempFolder::TempFolder() {
    std::string name = fs::temp_directory_path() / "murvo-test-XXXXXX";
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make " + name);
    // Resolves symbolic links in the temporary path.
    path_ = fs::canonical(name);
    fs::current_path(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Leaves the folder before removing it; nested folders must therefore end in reverse order.
    fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

}  // namespace murvo::test
