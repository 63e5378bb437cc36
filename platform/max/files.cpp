// The host's search path, dialogs and text files. Files have no types here, so any file passes for text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/max/patcher.h"

namespace murvo::max {
namespace {

namespace fs = std::filesystem;

int error_of(long result) {
    return result < 0 ? errno : 0;
}

fs::file_type type_of(const fs::path& path) {
    std::error_code ignored;
    return fs::status(path, ignored).type();
}

t_folder number_of(const fs::path& folder) {
    std::error_code ignored;
    return Patcher::instance().folder_number(fs::absolute(folder.empty() ? "." : folder, ignored));
}

int split(const fs::path& file, std::string* name, t_folder* folder) {
    *name = file.filename();
    *folder = number_of(file.parent_path());
    return 0;
}

int ask(Patcher::Dialog dialog, std::string* name, t_folder* folder) {
    const std::optional<fs::path> answer = Patcher::instance().on_dialog(dialog);
    return answer ? split(*answer, name, folder) : ECANCELED;
}

int open_file(const std::string& name, t_folder folder, int flags, t_filehandle* file) {
    *file = open((Patcher::instance().folder(folder) / name).c_str(), flags | O_CLOEXEC, 0666);
    return error_of(*file);
}

/// Turns both CR LF and a lone CR into LF.
void convert_line_breaks(t_handle& text) {
    size_t kept = 0;
    bool after_return = false;
    for (const char c : std::span(text.bytes, text.size)) {
        if (c != '\n' || !after_return) text.bytes[kept++] = c == '\r' ? '\n' : c;
        after_return = c == '\r';
    }
    text.size = kept;
}

/// Repeats a read or a write until the whole handle, or the whole file, has been through it.
template <class Transfer>
int transfer_all(Transfer transfer, t_filehandle file, t_handle& text) {
    for (size_t done = 0; done < text.size;) {
        const ssize_t count = transfer(file, text.bytes + done, text.size - done);
        if (count < 0 && errno != EINTR) return errno;
        if (count == 0) text.size = done;
        if (count > 0) done += count;
    }
    return 0;
}

}  // namespace

int nameinpath(const char* name, t_folder* folder) {
    for (const fs::path& place : Patcher::instance().search_path()) {
        if (type_of(place / name) != fs::file_type::directory) continue;
        *folder = number_of(place / name);
        return 0;
    }
    return ENOENT;
}

int path_topathname(t_folder folder, std::span<char> path_name) {
    const std::string text = "disk:" + Patcher::instance().folder(folder).string();
    if (text.size() >= path_name.size()) return ENAMETOOLONG;
    path_name[text.copy(path_name.data(), text.size())] = '\0';
    return 0;
}

int locatefile_extended(std::string* name, t_folder* folder, FileType) {
    std::vector<fs::path> places = Patcher::instance().search_path();
    places.insert(places.begin(), Patcher::instance().folder(*folder));
    for (const fs::path& place : places) {
        if (type_of(place / *name) == fs::file_type::regular) return split(place / *name, name, folder);
    }
    return ENOENT;
}

int open_dialog(std::string* name, t_folder* folder, FileType) {
    return ask(Patcher::Dialog::kOpen, name, folder);
}

int saveasdialog_extended(std::string* name, t_folder* folder, FileType) {
    return ask(Patcher::Dialog::kSave, name, folder);
}

int path_opensysfile(const std::string& name, t_folder folder, t_filehandle* file, Permission) {
    return open_file(name, folder, O_RDONLY, file);
}

int path_createsysfile(const std::string& name, t_folder folder, FileType, t_filehandle* file) {
    return open_file(name, folder, O_WRONLY | O_CREAT, file);
}

int sysfile_geteof(t_filehandle file, size_t* size) {
    struct stat facts;
    if (fstat(file, &facts) < 0) return errno;
    *size = facts.st_size;
    return 0;
}

int sysfile_seteof(t_filehandle file, size_t size) {
    return error_of(ftruncate(file, size));
}

int sysfile_readtextfile(t_filehandle file, t_handle* text, LineBreaks) {
    if (const int fault = transfer_all(read, file, *text)) return fault;
    convert_line_breaks(*text);
    return 0;
}

int sysfile_writetextfile(t_filehandle file, t_handle* text, LineBreaks) {
    convert_line_breaks(*text);
    return transfer_all(write, file, *text);
}

int sysfile_close(t_filehandle file) {
    return error_of(close(file));
}

}  // namespace murvo::max
