#include "host/otf/source_file.h"

#include <sys/stat.h>

#include <utility>

#include "frontend/murvo_parse.h"

namespace murvo {

SourceFile::SourceFile(std::string name) : file_(open_cat_mz(name), std::fclose) {
    struct stat facts;
    if (file_ && fstat(fileno(file_.get()), &facts) == 0 && std::in_range<int32_t>(facts.st_size)) {
        size_ = static_cast<int32_t>(facts.st_size);
    } else {
        file_.reset();
    }
}

std::optional<std::string> SourceFile::text() {
    if (!file_) return std::nullopt;
    std::string text(size_, '\0');
    text.resize(read(text.data(), size_));
    if (std::ferror(file_.get())) return std::nullopt;
    return text;
}

}  // namespace murvo
