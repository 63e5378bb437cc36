// The log and the error lines, all on standard error. Any thread may write them.
//
// The source position and the last error belong to the calling thread, so a compile never reports a
// message that the audio thread wrote meanwhile.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace murvo {

enum LogLevel : int {
    LOG_NONE,
    LOG_CORE,
    LOG_SYSTEM,
    LOG_SEVERE,
    LOG_WARNING,
    LOG_INFO,
    LOG_CONFIG,
    LOG_FINE,
    LOG_FINER,
    LOG_FINEST,
    LOG_ALL,
};

inline std::atomic<int> g_loglevel = LOG_CORE;

/// Whether a line of this level would be printed; lets hot paths skip preparing one.
inline bool EM_logs(int level) {
    return level <= g_loglevel.load(std::memory_order_relaxed);
}

[[gnu::format(printf, 2, 3)]] void EM_log(int level, const char* pattern, ...);
void EM_setlog(int level);
void EM_pushlog();
void EM_poplog();

/// Indents the log for as long as it lives.
struct LogIndent {
    LogIndent() { EM_pushlog(); }
    LogIndent(const LogIndent&) = delete;
    ~LogIndent() { EM_poplog(); }
};

/// A compile error: "[file]:line(n): message". Line 0 stands for no line.
[[gnu::format(printf, 2, 3)]] void EM_error2(int line, const char* pattern, ...);
/// The same, but the line is ended on standard output.
[[gnu::format(printf, 2, 3)]] void EM_error2b(int line, const char* pattern, ...);
/// A syntax or lexical error at a character position of the text, counted from 1.
[[gnu::format(printf, 2, 3)]] void EM_error(int position, const char* pattern, ...);
/// A run-time message that brings its own prefix. The line end is added.
[[gnu::format(printf, 1, 2)]] void EM_error3(const char* pattern, ...);
/// The last of the above, cut to 1023 characters.
const char* EM_lasterror();

/// Keeps what the calling thread writes from here on, until `show` writes it out in its order; what has not
/// been shown when it goes is dropped. For work that may be cut short and done again elsewhere, so that
/// nothing of it is written twice.
class HeldOutput {
public:
    HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    ~HeldOutput();

    void show();

    struct Piece {
        FILE* stream;
        std::string text;
    };

private:
    std::vector<Piece> pieces_;
    std::vector<Piece>* outer_;
};

/// Writes to standard error as it stands, without a line end and without becoming the last error.
[[gnu::format(printf, 1, 2)]] void print_err(const char* pattern, ...);
/// The same for standard output, flushed.
[[gnu::format(printf, 1, 2)]] void print_out(const char* pattern, ...);
/// Writes a text to standard output byte for byte, NUL bytes too, flushed.
void print_text(std::string_view text);

/// The line that the lexer has reached, and the position of its current token.
inline thread_local int EM_lineNum = 1;
inline thread_local int EM_tokPos = 0;

/// Begins a new source text.
void EM_reset(std::string_view file_name);
/// Renames the source text and forgets its line count.
void EM_change_file(std::string_view file_name);
/// Records a line end at `EM_tokPos`.
void EM_newline();

/// A thread's source position and last error, which work that moves to another thread takes along.
struct EM_Place {
    std::string last_error, file_name;
    std::vector<int> line_starts;
    int line_num = 1, tok_pos = 0;
};
EM_Place EM_save_place();
void EM_restore_place(EM_Place place);

/// The base name of a path.
const char* mini(const char* path);
/// The plain name of a class from its run-time type name.
std::string mini_type(std::string_view type_name);

}  // namespace murvo
