// The host's search path, dialogs and text files. Files have no types here, so any file passes for text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>

#include "base/util_string.h"
#include "platform/max/patcher.h"

namespace murvo::max {

namespace fs = std::filesystem;

/// An open file. One that replaces a regular file is written under a name of its own beside it, and takes
/// the earlier file's place when it is closed, if nothing failed: a failed write leaves the earlier file.
struct t_sysfile {
    int descriptor;
    fs::path target = {}, temporary = {};
    /// The first fault of a transfer.
    int fault = 0;
};

namespace {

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

/// A write of at most this many bytes to a pipe is whole or nothing. So an interrupt, which ends the program,
/// fails the write instead of leaving a part of it to be retried by a write that waits again.
constexpr size_t kLargestWrite = PIPE_BUF;

int open_file(const fs::path& path, int flags, t_filehandle* file) {
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0) return errno;
    *file = new t_sysfile{descriptor};
    return 0;
}

/// Opens a new file beside the target, under a name of its own, with the permissions of the earlier file.
int open_replacement(const fs::path& target, const fs::file_status& earlier, t_filehandle* file) {
    static unsigned serial = 0;
    const std::string name = format(".%s.%d-%u", target.filename().c_str(), getpid(), serial++);
    const fs::path temporary = target.parent_path() / name;
    if (const int fault = open_file(temporary, O_WRONLY | O_CREAT | O_EXCL, file)) return fault;
    (*file)->target = target;
    (*file)->temporary = temporary;
    if (fs::is_regular_file(earlier)) fchmod((*file)->descriptor, static_cast<mode_t>(earlier.permissions()));
    return 0;
}

/// Repeats a read or a write until the whole handle, or the whole file, has been through it.
template <class Transfer>
int transfer_all(Transfer transfer, t_filehandle file, t_handle& text, size_t largest) {
    for (size_t done = 0; done < text.size;) {
        const ssize_t count =
            transfer(file->descriptor, text.bytes + done, std::min(text.size - done, largest));
        // A signal that interrupts a transfer asks the program to end, and the transfer ends with it.
        if (count < 0) return file->fault = errno;
        if (count == 0) text.size = done;
        done += count;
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
    return open_file(Patcher::instance().folder(folder) / name, O_RDONLY, file);
}

int path_createsysfile(const std::string& name, t_folder folder, FileType, t_filehandle* file) {
    const fs::path path = Patcher::instance().folder(folder) / name;
    std::error_code ignored;
    const fs::file_status earlier = fs::status(path, ignored);
    // A pipe or a device has no earlier text to keep, and may have a reader that waits for this one.
    if (fs::exists(earlier) && !fs::is_regular_file(earlier)) return open_file(path, O_WRONLY, file);
    // A link stays as it is, and the file that it names is replaced.
    const fs::path target = fs::weakly_canonical(path, ignored);
    return open_replacement(target.empty() ? path : target, earlier, file);
}

int sysfile_geteof(t_filehandle file, size_t* size) {
    struct stat facts;
    if (fstat(file->descriptor, &facts) < 0) return errno;
    *size = facts.st_size;
    return 0;
}

int sysfile_seteof(t_filehandle file, size_t size) {
    struct stat facts;
    // A pipe or a device has no length to set.
    if (fstat(file->descriptor, &facts) == 0 && !S_ISREG(facts.st_mode)) return 0;
    if (ftruncate(file->descriptor, size) < 0) return file->fault = errno;
    return 0;
}

int sysfile_readtextfile(t_filehandle file, t_handle* text, LineBreaks) {
    if (const int fault = transfer_all(read, file, *text, text->size)) return fault;
    text->size = unify_line_breaks(std::span(text->bytes, text->size));
    return 0;
}

int sysfile_writetextfile(t_filehandle file, t_handle* text, LineBreaks) {
    text->size = unify_line_breaks(std::span(text->bytes, text->size));
    return transfer_all(write, file, *text, kLargestWrite);
}

int sysfile_close(t_filehandle file) {
    const std::unique_ptr<t_sysfile> closing(file);
    int fault = file->fault;
    // Flushed before it takes the earlier file's place, so that a crash leaves the one or the other.
    if (!file->temporary.empty() && !fault && fsync(file->descriptor) < 0) fault = errno;
    if (close(file->descriptor) < 0 && !fault) fault = errno;
    if (file->temporary.empty()) return fault;
    if (!fault && rename(file->temporary.c_str(), file->target.c_str()) < 0) fault = errno;
    if (fault) unlink(file->temporary.c_str());
    return fault;
}

}  // namespace murvo::max
