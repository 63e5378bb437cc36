/*
 * Reads and writes files as text or little-endian binary, and lists directories. Most operations
 * reach m_io through stream(), which waits for the background writer, so that the shred and the
 * worker do not use it at once. Opening settles the flags first, then tries the path as a
 * directory and after that as a file. Live objects are registered in g_files, through which
 * fileio_detach stops the workers and flushes the files.
 */
#include "vm/io_file.h"

#include <sys/stat.h>

#include <unordered_set>

#include "base/byte_order.h"
#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "frontend/murvo_type.h"
#include "vm/factory.h"

namespace murvo {
namespace {

using File = Murvo_IO_File;

/// Never destroyed, as files may die while the process exits.
std::unordered_set<File*>& g_files = *new std::unordered_set<File*>;

struct Conflict {
    int flags;
    const char* message;
};

// Read with write is absent because normalised has already merged the two into FLAG_READ_WRITE.
// Write with append is allowed, and stream_mode turns it into append.
constexpr Conflict kConflicts[] = {
    {File::TYPE_ASCII | File::TYPE_BINARY, "cannot open file in both ASCII and binary mode"},
    {File::FLAG_READ_WRITE | File::FLAG_READONLY, "conflicting flags: READ_WRITE and READ"},
    {File::FLAG_READ_WRITE | File::FLAG_WRITEONLY, "conflicting flags: READ_WRITE and WRITE"},
    {File::FLAG_READ_WRITE | File::FLAG_APPEND, "conflicting flags: READ_WRITE and APPEND"},
    {File::FLAG_APPEND | File::FLAG_READONLY, "conflicting flags: APPEND and FLAG_READ"},
};

void report(const char* message) {
    EM_error3("[murvo](via FileIO): %s", message);
}

void report_cannot(const char* operation, const char* reason) {
    EM_error3("[murvo](via FileIO): cannot %s: %s", operation, reason);
}

void report_failed_write() {
    report_cannot("write", "I/O stream failed");
}

// Flags without any access become read-only, so 0 gives 16. Read and write together become one
// flag, so 16 | 32 gives 8; with append added, the result is 8 | 64, which open then refuses as a
// conflict.
int normalised(int flags) {
    constexpr int kBoth = File::FLAG_READONLY | File::FLAG_WRITEONLY;
    if (!(flags & (kBoth | File::FLAG_READ_WRITE | File::FLAG_APPEND))) return flags | File::FLAG_READONLY;
    return (flags & kBoth) == kBoth ? (flags & ~kBoth) | File::FLAG_READ_WRITE : flags;
}

File_Stream::Mode stream_mode(int flags) {
    using enum File_Stream::Mode;
    if (flags & File::FLAG_READ_WRITE) return kReadWrite;
    if (flags & File::FLAG_READONLY) return kRead;
    return flags & File::FLAG_APPEND ? kAppend : kWrite;
}

// The byte order is fixed, so a file means the same on every host, and read_binary expects that
// order: the int 1 becomes 1, 0, 0, 0. The bytes may contain zeros, so the string's size marks
// their end.
template <class Number>
std::string binary_form(Number value) {
    std::string bytes(sizeof value, '\0');
    store_bytes(bytes.data(), value, std::endian::little);
    return bytes;
}

// The worker runs this too, so it takes the stream as an argument and must not call
// Murvo_IO_File::stream(), which would have the worker wait for itself. A stream that has already
// failed is not written to again, but the failure is reported once more.
void write_checked(File_Stream& stream, std::string_view bytes, bool flush) {
    if (!stream.is_open()) return report_cannot("write", "no file open");
    if (!stream.failed()) stream.write(bytes);
    if (flush) stream.flush();
    if (stream.failed()) report_failed_write();
}

}  // namespace

void fileio_detach() {
    for (File* file : g_files) {
        // The worker writes to the same stream, so it has to end before the flush.
        file->m_writer.stop();
        if (!file->m_io.flush()) report_failed_write();
    }
}

Murvo_IO_File::Murvo_IO_File()
    : m_writer([this](std::string_view bytes) { write_checked(m_io, bytes, true); }) {
    g_files.insert(this);
}

Murvo_IO_File::~Murvo_IO_File() {
    close();
    g_files.erase(this);
}

// After this call a method may use m_io directly, as long as it submits nothing to the worker in
// between.
File_Stream& Murvo_IO_File::stream() {
    m_writer.settle();
    return m_io;
}

bool Murvo_IO_File::open(const std::string& path, int flags) {
    EM_log(LOG_INFO, "FileIO: opening file from disk...");
    EM_log(LOG_INFO, "FileIO: path: %s", path.c_str());
    const LogIndent indent;
    flags = normalised(flags);
    for (const Conflict& conflict : kConflicts) {
        // A conflict needs both of its bits: 8 | 16 matches the second entry, while 8 alone
        // matches none.
        if ((flags & conflict.flags) != conflict.flags) continue;
        report(conflict.message);
        close_file();
        return false;
    }

    if (good()) close();
    // Failure here just means that the path is to be tried as a file. For a directory the access
    // flags play no part, and m_path and m_flags stay unset.
    m_dir = opendir(path.c_str());
    if (m_dir) return true;
    // A mode chosen before opening does not carry over to the new file.
    m_iomode = MODE_SYNC;
    if (!stream().open(path, stream_mode(flags))) return false;
    m_path = path;
    m_flags = flags & TYPE_BINARY ? flags : flags | TYPE_ASCII;
    return true;
}

void Murvo_IO_File::close_file() {
    m_writer.stop();
    // Closing can be the moment when buffered bytes reach the disk, so a failure here counts as a
    // failed write.
    if (!m_io.close()) report_failed_write();
    m_flags = 0;
    m_path.clear();
    m_iomode = MODE_SYNC;
}

void Murvo_IO_File::close() {
    EM_log(LOG_INFO, "FileIO: closing file '%s'...", m_path.c_str());
    // This clears m_path, so the log line that names the file has to come first.
    close_file();
    if (m_dir) closedir(std::exchange(m_dir, nullptr));
}

void Murvo_IO_File::flush() {
    if (m_dir) return report("cannot flush on directory");
    if (!stream().flush()) report_failed_write();
}

int Murvo_IO_File::mode() {
    if (!m_dir) return m_iomode;
    report("cannot get mode on directory");
    return -1;
}

void Murvo_IO_File::mode(int flag) {
    if (m_dir) return report("cannot set mode on directory");
    if (flag != MODE_SYNC && flag != MODE_ASYNC) return report("invalid mode flag");
    m_iomode = flag;
}

int Murvo_IO_File::size() {
    struct stat facts;
    if (!m_io.is_open() || stat(m_path.c_str(), &facts) != 0) return -1;
    return saturate(static_cast<double>(facts.st_size));
}

void Murvo_IO_File::seek(int position) {
    if (!stream().is_open()) return report_cannot("seek", "no file is open");
    if (m_io.failed()) return;
    // Bytes still buffered belong at the old position and must go out before the move.
    if (!m_io.flush()) return report_failed_write();
    m_io.seek(position);
}

int Murvo_IO_File::tell() {
    return stream().is_open() && !m_io.failed() ? saturate(static_cast<double>(m_io.tell())) : -1;
}

bool Murvo_IO_File::eof() {
    // A closed or failed stream counts as ended, so a loop that reads until the end also stops on
    // an error.
    return !stream().is_open() || m_io.at_end() || m_io.failed();
}

bool Murvo_IO_File::can_read(const char* operation, bool needs_more) {
    // The first test also settles the worker, so it has to stay in front. The end is looked for
    // before failure, which gives the more exact reason when both are true. readLine passes false
    // for `needs_more`, so being at the end is no error for it.
    const char* reason = !stream().is_open()           ? "no file open"
                         : needs_more && m_io.at_end() ? "EOF reached"
                         : m_io.failed()               ? "I/O stream failed"
                                                       : nullptr;
    if (reason) report_cannot(operation, reason);
    return !reason;
}

template <class Number>
Number Murvo_IO_File::read_binary(const char* operation) {
    char bytes[sizeof(Number)];
    m_io.read(bytes);
    // A short read is discarded whole: with three bytes left, an int32_t gives 0 and a message.
    if (!m_io.failed()) return load_bytes<Number>(bytes, std::endian::little);
    report_cannot(operation, "not enough bytes left");
    return 0;
}

Ref<Murvo_String> Murvo_IO_File::readLine() {
    return make_string(can_read("readLine", false) ? m_io.read_line() : "");
}

int Murvo_IO_File::readInt(int flags) {
    if (!can_read("readInt")) return 0;
    if (!is_binary()) return m_io.read_int();
    // The size flags matter only for binary files, and the widest one given wins. Narrow numbers
    // are signed, so the two bytes FE FF read as READ_INT16 give -2.
    if (flags & READ_INT32) return read_binary<int32_t>("readInt");
    if (flags & READ_INT16) return read_binary<int16_t>("readInt");
    if (flags & READ_INT8) return read_binary<int8_t>("readInt");
    report("readInt error: invalid int size flag");
    return 0;
}

double Murvo_IO_File::readFloat() {
    if (!can_read("readFloat")) return 0.0;
    return is_binary() ? read_binary<double>("readFloat") : m_io.read_float();
}

bool Murvo_IO_File::readString(std::string& out) {
    // Cleared first, so that a failed read leaves an empty string instead of the old text;
    // read_stream ignores the result and depends on this.
    out.clear();
    if (!can_read("readString")) return false;
    if (is_binary()) {
        report("readString not supported for binary mode");
        return false;
    }
    out = m_io.read_word();
    return true;
}

std::string Murvo_IO_File::bytes_of(int value) const {
    return is_binary() ? binary_form(value) : text_of(value);
}

std::string Murvo_IO_File::bytes_of(double value) const {
    return is_binary() ? binary_form(value) : text_of(value);
}

void Murvo_IO_File::write(std::string_view text) {
    // Without a flush the bytes may stay buffered, whereas the worker's callback flushes after
    // every write.
    write_checked(stream(), text, false);
}

// The bytes are owned, not viewed, because the caller's text may be gone by the time the worker
// writes them.
void Murvo_IO_File::write_async(std::string bytes, Murvo_VM_Shred& shred) {
    if (!m_writer.submit(std::move(bytes), shred)) {
        EM_error3("(FileIO): failed to start thread for asynchronous mode I/O");
    }
}

Ref<Murvo_Array4> Murvo_IO_File::dirList() {
    Ref<Murvo_Array4> names = make_array<Murvo_Array4>(0, t_string);
    if (!m_dir) {
        report_cannot("get list", "no directory open");
        return names;
    }
    // The directory stays open between calls, so without this a second listing would start where
    // the last one ended.
    rewinddir(m_dir);
    while (const dirent* entry = readdir(m_dir)) {
        const std::string_view name = entry->d_name;
        // The temporary from make_string gives up its reference at the end of the statement, so
        // the array must hold one of its own by then.
        if (name != "." && name != "..") names->push_back({.object = make_string(entry->d_name).get()});
    }
    return names;
}

}  // namespace murvo
