// A buffered file with one position for reading and writing, whose end and failure are remembered.
//
// It never waits for another program: a pipe or a terminal with nothing to read is at its end, and one
// that takes no more fails. Numbers are read the same way in every locale.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace murvo {

class File_Stream {
public:
    /// All but `kRead` create a file that is missing. Only `kWrite` empties one that is there.
    enum class Mode { kRead, kWrite, kAppend, kReadWrite };

    File_Stream() = default;
    File_Stream(const File_Stream&) = delete;
    ~File_Stream() { close(); }

    bool open(const std::string& path, Mode mode);
    /// Both are false when buffered bytes could not be written.
    bool close();
    bool flush();

    bool is_open() const { return file_; }
    /// A read has met the end of the file. Seeking forgets that.
    bool at_end() const { return at_end_; }
    /// An operation came to nothing. Only `open` forgets that.
    bool failed() const { return failed_; }

    // These need a stream that is open and has not failed.

    void write(std::string_view bytes);
    /// Fails when fewer bytes are left.
    void read(std::span<char> bytes);
    /// Up to the next line end, which is dropped.
    std::string read_line();
    /// These three skip white space first.
    std::string read_word();
    int read_int();
    double read_float();
    void seek(long position);
    long tell() const { return std::ftell(file_); }

private:
    enum class Direction { kNone, kReading, kWriting };

    void turn(Direction direction);
    int peek();
    void skip_space();
    template <class Test>
    void take_while(std::string& text, Test test);
    bool take_one_of(std::string& text, std::string_view characters);
    std::string take_integer();

    FILE* file_ = nullptr;
    bool is_regular_ = false;
    Direction direction_ = Direction::kNone;
    bool at_end_ = false;
    bool failed_ = false;
};

}  // namespace murvo
