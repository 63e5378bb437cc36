// A script's file, open for reading. ".mz" may be left off its name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace murvo {

class SourceFile {
public:
    explicit SourceFile(std::string name);

    /// False when there is no such regular file, or it is too large for the protocol to announce.
    explicit operator bool() const { return file_ != nullptr; }
    int32_t size() const { return size_; }

    /// The count of bytes read, which is 0 at the end and after an error.
    int32_t read(char* buffer, int32_t count) { return std::fread(buffer, 1, count, file_.get()); }
    /// All of it, or nothing when it is not open or cannot be read.
    std::optional<std::string> text();

private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
    int32_t size_ = 0;
};

}  // namespace murvo
