/*
 * Formats log lines, errors and plain output, and passes them through one function that either
 * writes them at once or adds them to the pieces the calling thread is holding. Errors are also
 * kept in a buffer of that thread for later query. Character positions become line and column
 * through a table of line starts, which is begun anew for each text and must grow in ascending
 * order, since it is searched by bisection.
 */
#include "base/murvo_errmsg.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/util_string.h"

// A variadic function's values can only be reached from its own body.
#define FORMAT_VALUES(text, pattern)                   \
    va_list values;                                    \
    va_start(values, pattern);                         \
    const std::string text = vformat(pattern, values); \
    va_end(values)

namespace murvo {
namespace {

constexpr std::array kLevelNames = {"NONE",   "MZCORE", "SYSTEM", "SEVERE", "WARN!!", "INFORM",
                                    "CONFIG", "FINE!!", "FINER!", "FINEST", "ALL!!"};

// Shared by all threads, unlike the state below, so an indent made on one thread also shows in the
// lines of another.
std::atomic<int> g_logstack = 0;
thread_local char g_lasterror[1024] = "[murvo]: (no error)";
thread_local std::string g_file_name;
/// Position of the character before each line's first.
thread_local std::vector<int> g_line_starts;

/// Where the calling thread's output is held; null when it is written at once.
thread_local std::vector<HeldOutput::Piece>* t_held = nullptr;

/// One write for each line: the stream's own lock keeps it whole among threads.
void write(FILE* stream, std::string_view text) {
    if (t_held) {
        t_held->push_back({stream, std::string(text)});
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

void remember(const std::string& error) {
    // At most 1023 characters are copied, and the count that comes back is where the terminator
    // goes, so it stays inside the buffer.
    g_lasterror[error.copy(g_lasterror, sizeof g_lasterror - 1)] = '\0';
}

void report(const std::string& error) {
    remember(error);
    write(stderr, error + '\n');
}

std::string located(const std::string& place, const std::string& message) {
    return format("[%s]:%s ", g_file_name.empty() ? "murvo" : mini(g_file_name.c_str()), place.c_str()) +
           message;
}

std::string at_line(int line, const std::string& message) {
    return located(line ? format("line(%d):", line) : "", message);
}

}  // namespace

void EM_log(int level, const char* pattern, ...) {
    // Level 0 is raised to 1. Otherwise such a line would still pass the test when logging is set
    // to LOG_NONE. The upper bound keeps the index within kLevelNames.
    level = std::clamp<int>(level, LOG_CORE, LOG_ALL);
    if (!EM_logs(level)) return;
    FORMAT_VALUES(message, pattern);
    std::string line = format("[murvo]:(%i:%s): ", level, kLevelNames[level]);
    for (int depth = g_logstack; depth > 0; --depth) line += " | ";
    write(stderr, line + message + '\n');
}

void EM_setlog(int level) {
    level = std::clamp<int>(level, LOG_NONE, LOG_ALL);
    g_loglevel = level;
    EM_log(LOG_SYSTEM, "setting log level to: %i (%s)...", level, kLevelNames[level]);
}

void EM_pushlog() {
    ++g_logstack;
}

void EM_poplog() {
    // A pop without a matching push is taken back, so that later pushes indent from zero and not
    // from a negative depth.
    if (--g_logstack < 0) ++g_logstack;
}

void EM_error2(int line, const char* pattern, ...) {
    FORMAT_VALUES(message, pattern);
    report(at_line(line, message));
}

void EM_error2b(int line, const char* pattern, ...) {
    FORMAT_VALUES(message, pattern);
    const std::string error = at_line(line, message);
    remember(error);
    write(stderr, error);
    write(stdout, "\n");
}

void EM_error(int position, const char* pattern, ...) {
    FORMAT_VALUES(message, pattern);
    const auto line = std::ranges::lower_bound(g_line_starts, position) - g_line_starts.begin();
    const std::string place =
        line ? format("line(%d).char(%d):", static_cast<int>(line), position - g_line_starts[line - 1]) : "";
    report(located(place, message));
}

void EM_error3(const char* pattern, ...) {
    FORMAT_VALUES(message, pattern);
    report(message);
}

// Holders nest: each remembers the one in force before it, and its destructor puts that one back.
// They must therefore go in reverse order of their making, on the thread that made them.
HeldOutput::HeldOutput() : outer_(std::exchange(t_held, &pieces_)) {}

HeldOutput::~HeldOutput() {
    t_held = outer_;
}

void HeldOutput::show() {
    // The outer holder, if there is one, must be in force during the loop. Otherwise write would
    // append to the very vector that is being walked. Shown pieces of an inner holder thus wait in
    // the outer one.
    t_held = outer_;
    for (const Piece& piece : pieces_) write(piece.stream, piece.text);
    pieces_.clear();
    t_held = &pieces_;
}

const char* EM_lasterror() {
    return g_lasterror;
}

void print_err(const char* pattern, ...) {
    FORMAT_VALUES(text, pattern);
    write(stderr, text);
}

void print_out(const char* pattern, ...) {
    FORMAT_VALUES(text, pattern);
    write(stdout, text);
}

void print_text(std::string_view text) {
    write(stdout, text);
}

void EM_reset(std::string_view file_name) {
    g_file_name = file_name;
    g_line_starts = {0};
    EM_lineNum = 1;
}

void EM_change_file(std::string_view file_name) {
    g_file_name = file_name;
    EM_lineNum = 0;
}

void EM_newline() {
    ++EM_lineNum;
    g_line_starts.push_back(EM_tokPos);
}

EM_Place EM_save_place() {
    return {g_lasterror, g_file_name, g_line_starts, EM_lineNum, EM_tokPos};
}

void EM_restore_place(EM_Place place) {
    remember(place.last_error);
    g_file_name = std::move(place.file_name);
    g_line_starts = std::move(place.line_starts);
    EM_lineNum = place.line_num;
    EM_tokPos = place.tok_pos;
}

const char* mini(const char* path) {
    const size_t separator = std::string_view(path).find_last_of("/\\");
    // "a/b.txt" gives "b.txt". A path whose only separator comes first, such as "/b.txt", is
    // returned whole, and one that ends in a separator gives just that separator. The result
    // points into the argument and lives no longer than it.
    if (separator == std::string_view::npos || separator == 0) return path;
    return path + separator + (path[separator + 1] != '\0');
}

std::string mini_type(std::string_view type_name) {
    constexpr std::string_view kKeyword = "struct ", kNamespace = "N5murvo";
    if (type_name.starts_with(kKeyword)) type_name.remove_prefix(kKeyword.size());
    if (type_name.starts_with(kNamespace)) type_name.remove_prefix(kNamespace.size());
    size_t length = type_name.size();
    // The digits give the length of the name that follows: "N5murvo3FooE" is cut to "3FooE", which
    // yields "Foo". Where no digits stand, from_chars leaves the length and the start unchanged,
    // so the whole rest is returned.
    const char* name = std::from_chars(type_name.begin(), type_name.end(), length).ptr;
    return std::string(type_name.substr(name - type_name.begin(), length));
}

}  // namespace murvo
