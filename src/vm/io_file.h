// The stream behind a FileIO object: a file of text or of binary numbers, or a directory.
//
// An operation that fails prints a line and gives a neutral result.
#pragma once

#include <dirent.h>

#include "vm/file_stream.h"
#include "vm/file_writer.h"
#include "vm/murvo_io.h"

namespace murvo {

class Murvo_IO_File final : public Murvo_IO {
public:
    static constexpr int FLAG_READ_WRITE = 8, FLAG_READONLY = 16, FLAG_WRITEONLY = 32, FLAG_APPEND = 64;
    static constexpr int TYPE_ASCII = 128, TYPE_BINARY = 256;

    Murvo_IO_File();
    ~Murvo_IO_File() override;

    /// A file that cannot be opened prints nothing; flags that contradict each other do.
    bool open(const std::string& path, int flags);
    bool good() override { return m_dir || m_io.is_open(); }
    void close() override;
    void flush() override;
    int mode() override;
    void mode(int flag) override;

    /// The size on disk, without what is still buffered.
    int size();
    void seek(int position);
    int tell();
    bool eof() override;

    Ref<Murvo_String> readLine() override;
    int readInt(int flags) override;
    double readFloat() override;
    bool readString(std::string& out) override;

    void write(std::string_view text) override;
    void write(int value) override { write(bytes_of(value)); }
    void write(double value) override { write(bytes_of(value)); }

    /// Writes in the file's mode: at once, or on the worker while the shred waits.
    template <class Value>
    void write_for(Murvo_VM_Shred& shred, Value value) {
        if (mode() != MODE_ASYNC) return write(value);
        write_async(bytes_of(value), shred);
    }

    bool isDir() const { return m_dir; }
    /// The names in the directory, in no particular order.
    Ref<Murvo_Array4> dirList();

private:
    friend void fileio_detach();

    /// The stream, once the worker has finished with it.
    File_Stream& stream();
    bool is_binary() const { return m_flags & TYPE_BINARY; }
    void close_file();
    bool can_read(const char* operation, bool needs_more = true);
    template <class Number>
    Number read_binary(const char* operation);

    std::string bytes_of(std::string_view text) const { return std::string(text); }
    std::string bytes_of(int value) const;
    std::string bytes_of(double value) const;
    void write_async(std::string bytes, Murvo_VM_Shred& shred);

    int m_flags = 0;
    int m_iomode = MODE_SYNC;
    File_Stream m_io;
    DIR* m_dir = nullptr;
    std::string m_path;
    File_Writer m_writer;
};

/// Brings what every open file has been given to the disk, and ends the workers. It is for an engine that
/// is being left, and no shred may be running on another thread.
void fileio_detach();

}  // namespace murvo
