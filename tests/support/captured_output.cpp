/*
 * Puts two custom streams in the place of stdout and stderr while at least one CapturedOutput
 * exists. What they flush is appended to one shared list, tagged with its descriptor, and passed
 * on to the real descriptor. A CapturedOutput holds only the index at which its view of the list
 * begins, so several can overlap without disturbing each other.
 */
#include "support/captured_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace murvo::test {
namespace {

// Standard input's number, which no recorded write carries.
constexpr int kBothStreams = 0;

/// Keeps every write to two streams that can take the place of the standard ones.
class Recorder {
public:
    /// Never destroyed: an engine may print through a stream that it kept until the process ends.
    static Recorder& instance() {
        static Recorder& recorder = *new Recorder;
        return recorder;
    }

    void add_listener() {
        // Only the first listener diverts the streams and only the last one restores them, so
        // nested captures keep recording.
        if (listeners_++ == 0) divert(true);
    }
    void remove_listener() {
        if (--listeners_ == 0) divert(false);
    }

    size_t count() {
        // The flush has to come before the lock: it calls the stream's write function, which takes
        // the same mutex, and holding it here would deadlock.
        std::fflush(out_);
        const std::scoped_lock lock(mutex_);
        return writes_.size();
    }

    std::string since(size_t first, int descriptor) {
        // count() flushes and releases the mutex before it is taken again below. Writes that
        // arrive in between lie beyond `end` and are left out.
        const size_t end = count();
        const std::scoped_lock lock(mutex_);
        std::string text;
        for (size_t i = first; i < end; ++i) {
            if (descriptor == kBothStreams || descriptor == writes_[i].descriptor) text += writes_[i].text;
        }
        return text;
    }

private:
    struct Write {
        int descriptor;
        std::string text;
    };

    /// One on each side of GoogleTest's printer keeps failure reports out of the record.
    struct Switch : testing::EmptyTestEventListener {
        explicit Switch(bool on) : on(on) {}
        void OnTestPartResult(const testing::TestPartResult&) override {
            if (instance().listeners_ > 0) instance().divert(on);
        }
        bool on;
    };

    Recorder() {
        // Standard output is buffered as it is on a pipe, so a missing flush shows as a wrong order.
        std::setvbuf(out_, out_buffer_, _IOFBF, sizeof out_buffer_);
        std::setvbuf(err_, nullptr, _IONBF, 0);
        testing::TestEventListeners& events = testing::UnitTest::GetInstance()->listeners();
        // Listeners receive a test result in the order in which they were appended, so the printer
        // has to stand between the two switches: off, report, on.
        if (testing::TestEventListener* printer = events.Release(events.default_result_printer())) {
            events.Append(new Switch(false));
            events.Append(printer);
            events.Append(new Switch(true));
        }
    }

    template <int kDescriptor>
    FILE* open_stream() {
        // A lambda without captures converts to the plain function pointer that fopencookie needs.
        // The recorder therefore comes in as the cookie and the descriptor as a template argument.
        const auto record = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
            Recorder& self = *static_cast<Recorder*>(cookie);
            const std::scoped_lock lock(self.mutex_);
            self.writes_.push_back({kDescriptor, {bytes, size}});
            [[maybe_unused]] const ssize_t passed_on = write(kDescriptor, bytes, size);
            // Reports full success even if passing the text on failed, so the stream does not
            // enter an error state and recording goes on.
            return size;
        };
        return fopencookie(this, "w", {nullptr, record, nullptr, nullptr});
    }

    void divert(bool on) {
        // Flushes the stream that is about to be replaced, so that its buffered text goes where it
        // was printed.
        std::fflush(stdout);
        stdout = on ? out_ : real_out_;
        stderr = on ? err_ : real_err_;
    }

    std::mutex mutex_;
    std::vector<Write> writes_;
    int listeners_ = 0;
    // Initialised before any diversion, so these keep the original streams for divert() to
    // restore.
    FILE* real_out_ = stdout;
    FILE* real_err_ = stderr;
    FILE* out_ = open_stream<STDOUT_FILENO>();
    FILE* err_ = open_stream<STDERR_FILENO>();
    char out_buffer_[BUFSIZ];
};

}  // namespace

CapturedOutput::CapturedOutput() {
    Recorder::instance().add_listener();
    clear();
}

CapturedOutput::~CapturedOutput() {
    Recorder::instance().remove_listener();
}

std::string CapturedOutput::text() const {
    return Recorder::instance().since(first_write_, kBothStreams);
}

std::string CapturedOutput::out() const {
    return Recorder::instance().since(first_write_, STDOUT_FILENO);
}

std::string CapturedOutput::err() const {
    return Recorder::instance().since(first_write_, STDERR_FILENO);
}

void CapturedOutput::clear() {
    // Nothing is erased from the shared list; only this object's starting point moves.
    first_write_ = Recorder::instance().count();
}

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        // For a line of blanks the search returns npos, and adding 1 wraps to 0, which gives an
        // empty line.
        lines.emplace_back(line.substr(0, line.find_last_not_of(" \t") + 1));
        // The last line may have no line end, and the minimum keeps the removal within the text.
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
    return lines;
}

}  // namespace murvo::test
