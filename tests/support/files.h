// Files for tests: where the products are, a folder to work in, whole-file reading and writing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace murvo::test {

/// A path below the build folder, and one below the top of the source tree.
std::filesystem::path built(const std::filesystem::path& relative);
std::filesystem::path source(const std::filesystem::path& relative);

/// Both throw when they fail. Writing makes the folders on the way.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view bytes);

/// A new, empty folder. It is the working directory for as long as it lives, and is then removed.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path path_;
};

}  // namespace murvo::test
