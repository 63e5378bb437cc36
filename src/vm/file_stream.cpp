/*
 * Wraps a C stream so that reads and writes can be mixed and a failure is kept until the next
 * `open` or `close`. Transfers call `turn` first, which does what the C library needs when the
 * direction changes. The text readers collect characters with `take_while` and `take_one_of`,
 * which leave the first unwanted character in the stream, and the number readers then hand the
 * text to `parse`. Files that are not regular, such as pipes, are written unbuffered and are not
 * sought when turning.
 */
#include "vm/file_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <limits>
#include <utility>

#include "base/file_access.h"

namespace murvo {
namespace {

/// A longer line or word is a failure. A device such as /dev/zero has one that never ends.
constexpr size_t kMaxItemBytes = 16 << 20;

struct Access {
    int flags;
    const char* stdio_mode;
};

// The flags do the creating and emptying, since `fdopen` does neither. That is why "r+" can go
// with a file that was only just created.
constexpr Access access_for(File_Stream::Mode mode) {
    using enum File_Stream::Mode;
    if (mode == kRead) return {O_RDONLY, "r"};
    if (mode == kWrite) return {O_WRONLY | O_CREAT | O_TRUNC, "w"};
    if (mode == kAppend) return {O_WRONLY | O_CREAT | O_APPEND, "a"};
    return {O_RDWR | O_CREAT, "r+"};
}

// The range from tab to carriage return also holds the newline, vertical tab and form feed. EOF is
// negative and matches neither this nor `is_digit`.
bool is_space(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

/// Writing to a pipe whose reader has gone raises a signal that would end the host.
bool write_unsignalled(std::string_view bytes, FILE* file) {
    sigset_t broken_pipe, previous;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const timespec no_time{};
    // A blocked signal stays pending and would strike once the mask is restored, so it is taken
    // off first. The zero timeout returns at once when the write failed for another reason.
    if (!written) sigtimedwait(&broken_pipe, nullptr, &no_time);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

/// `from_chars` for the whole text, which may begin with a plus sign.
template <class Number>
std::errc parse(std::string_view text, Number& number) {
    // `from_chars` accepts a minus sign but no plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    const auto [end, fault] = std::from_chars(text.begin(), text.end(), number);
    // Text left over is a fault too, so "2e" is no number. `number` keeps its value on a fault.
    return end == text.end() ? fault : std::errc::invalid_argument;
}

/// What a number that could not be read stands for: the end of the range that it lies beyond, or 0.
template <class Number>
Number in_place_of(std::string_view text, std::errc fault) {
    if (fault != std::errc::result_out_of_range) return 0;
    // For an int, "99999999999" gives 2147483647 and "-99999999999" gives -2147483648. `lowest` is
    // needed because `min` of a double is a tiny positive number.
    return text.starts_with('-') ? std::numeric_limits<Number>::lowest() : std::numeric_limits<Number>::max();
}

}  // namespace

bool File_Stream::open(const std::string& path, Mode mode) {
    // Also clears the state that the previous file left behind.
    close();
    const Access access = access_for(mode);
    const int descriptor = open_without_waiting(path, access.flags);
    if (descriptor < 0) return false;
    file_ = fdopen(descriptor, access.stdio_mode);
    if (!file_) {
        ::close(descriptor);
        return false;
    }
    struct stat facts;
    is_regular_ = fstat(descriptor, &facts) == 0 && S_ISREG(facts.st_mode);
    // Only `write` is guarded against a broken pipe, so nothing may be left for later.
    if (!is_regular_ && mode != Mode::kRead) std::setvbuf(file_, nullptr, _IONBF, 0);
    // Makes `tell` give the end of the file even before the first write.
    if (mode == Mode::kAppend) std::fseek(file_, 0, SEEK_END);
    return true;
}

bool File_Stream::close() {
    direction_ = Direction::kNone;
    at_end_ = failed_ = false;
    // The pointer is cleared before the result is known, so a second call does nothing and gives
    // true.
    return !file_ || std::fclose(std::exchange(file_, nullptr)) == 0;
}

bool File_Stream::flush() {
    // Without pending writes there is nothing to do. `close` resets the direction, so a null
    // `file_` does not reach `fflush`.
    if (direction_ != Direction::kWriting || std::fflush(file_) == 0) return true;
    failed_ = true;
    return false;
}

/// The C library wants a seek between reading and writing.
void File_Stream::turn(Direction direction) {
    if (direction_ == direction) return;
    // The first transfer after `open` needs no seek. A failed flush is remembered in `failed_`,
    // and the direction still changes.
    if (direction_ != Direction::kNone && flush() && is_regular_) std::fseek(file_, 0, SEEK_CUR);
    direction_ = direction;
}

void File_Stream::write(std::string_view bytes) {
    turn(Direction::kWriting);
    failed_ |= is_regular_ ? std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()
                           : !write_unsignalled(bytes, file_);
}

void File_Stream::read(std::span<char> bytes) {
    turn(Direction::kReading);
    if (std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) at_end_ = failed_ = true;
}

int File_Stream::peek() {
    turn(Direction::kReading);
    // `ungetc` of EOF does nothing and returns EOF, so the end needs no separate case.
    const int c = std::ungetc(getc_unlocked(file_), file_);
    at_end_ |= c == EOF;
    return c;
}

template <class Test>
void File_Stream::take_while(std::string& text, Test test) {
    turn(Direction::kReading);
    int c;
    // EOF is tested first, so `test` sees only real characters. The character that ends the loop
    // has already been read, and goes back below.
    while ((c = getc_unlocked(file_)) != EOF && test(c) && text.size() < kMaxItemBytes) {
        text += static_cast<char>(c);
    }
    at_end_ |= std::ungetc(c, file_) == EOF;
    failed_ |= text.size() >= kMaxItemBytes;
}

bool File_Stream::take_one_of(std::string& text, std::string_view characters) {
    const int c = peek();
    if (c == EOF || characters.find(static_cast<char>(c)) == characters.npos) return false;
    text += static_cast<char>(getc_unlocked(file_));
    return true;
}

void File_Stream::skip_space() {
    std::string space;
    take_while(space, is_space);
}

std::string File_Stream::read_line() {
    std::string line, line_end;
    take_while(line, [](int c) { return c != '\n'; });
    // An empty line is a success, since its line end is taken. Only finding neither text nor line
    // end fails, so a last line without a line end still counts.
    if (!take_one_of(line_end, "\n") && line.empty()) failed_ = true;
    return line;
}

std::string File_Stream::read_word() {
    std::string word;
    skip_space();
    take_while(word, [](int c) { return !is_space(c); });
    failed_ |= word.empty();
    return word;
}

// May return nothing or a lone sign, which `parse` then rejects.
std::string File_Stream::take_integer() {
    std::string text;
    take_one_of(text, "+-");
    take_while(text, is_digit);
    return text;
}

int File_Stream::read_int() {
    skip_space();
    // Stops at the first character that is no digit: "12.5" gives 12 and leaves ".5" to be read
    // next.
    const std::string text = take_integer();
    int number = 0;
    const std::errc fault = parse(text, number);
    if (fault == std::errc()) return number;
    failed_ = true;
    return in_place_of<int>(text, fault);
}

double File_Stream::read_float() {
    skip_space();
    std::string text = take_integer();
    if (take_one_of(text, ".")) take_while(text, is_digit);
    // The "e" goes to `text` and the rest to `exponent`, so that the exponent's sign can be looked
    // at alone. "1.5e-3" becomes "1.5e" and "-3".
    const std::string exponent = take_one_of(text, "eE") ? take_integer() : "";
    double number = 0;
    const std::errc fault = parse(text + exponent, number);
    // A number too close to zero is no failure: "1e-999" gives 0. "1e999" fails and gives the
    // largest double.
    const bool too_small = fault == std::errc::result_out_of_range && exponent.starts_with('-');
    if (fault == std::errc() || too_small) return number;
    failed_ = true;
    return in_place_of<double>(text, fault);
}

void File_Stream::seek(long position) {
    // Only the end is forgotten; an earlier failure stays.
    at_end_ = false;
    failed_ |= std::fseek(file_, position, SEEK_SET) != 0;
}

}  // namespace murvo
