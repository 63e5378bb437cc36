#include "lib/console/line_event.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "base/murvo_errmsg.h"
#include "base/standard_input.h"
#include "vm/murvo_event.h"

namespace murvo {

/// The thread behind all listeners. It never holds the mutex while it prints or reads.
class LineReader {
public:
    /// Never freed, as scripts may still run while the process exits; the thread is ended then.
    static LineReader& instance() {
        static LineReader* const reader = [] {
            std::atexit(console_input_detach);
            return new LineReader;
        }();
        return *reader;
    }

    void launch() {
        const std::scoped_lock lock(thread_mutex_);
        if (!std::exchange(launched_, true)) thread_.start([this](std::stop_token stop) { le_cb(stop); });
    }

    void stop() {
        const std::scoped_lock lock(thread_mutex_);
        launched_ = true;
        thread_.wait();
    }

    void rearm() {
        const std::scoped_lock lock(thread_mutex_);
        thread_.wait();
        launched_ = false;
    }

    XMutex mutex;
    std::condition_variable_any prompted;
    std::optional<std::string> prompt;  ///< Set from a prompt until its line has been delivered.
    std::vector<LineEvent*> listeners;

private:
    static constexpr std::chrono::milliseconds kPollInterval{10};
    /// The rest of a longer line is dropped.
    static constexpr size_t kMaxLineLength = 65536;

    void le_cb(const std::stop_token& stop) {
        while (const auto text = await_prompt(stop)) {
            // The turn lasts from the prompt to the end of its line, or the host would take the answer.
            StandardInput input;
            print_out("%s", text->c_str());
            const auto line = read_line(input, stop);
            if (!line) return;
            deliver(*line);
        }
    }

    std::optional<std::string> await_prompt(const std::stop_token& stop) {
        std::unique_lock lock(mutex);
        prompted.wait(lock, stop, [&] { return prompt.has_value(); });
        return stop.stop_requested() ? std::nullopt : prompt;
    }

    /// Nothing when the input has ended or the thread should.
    static std::optional<std::string> read_line(StandardInput& input, const std::stop_token& stop) {
        using enum StandardInput::Result;
        std::string line;
        do {
            for (char byte; !stop.stop_requested();) {
                const auto result = input.read(byte);
                if (result == Nothing) break;
                if (result != Byte) return line.empty() ? std::nullopt : std::optional(line);
                if (byte == '\n') return line;
                if (line.size() < kMaxLineLength) line += byte;
            }
        } while (XThread::sleep(stop, kPollInterval));
        return std::nullopt;
    }

    void deliver(const std::string& line) {
        const std::scoped_lock lock(mutex);
        // Within the lock, or a shred that wakes and prompts again at once could have its prompt wiped.
        prompt.reset();
        for (LineEvent* listener : listeners) {
            listener->lines_.push_back(line);
            listener->event_.queue_broadcast();
        }
    }

    XMutex thread_mutex_;
    XThread thread_;
    bool launched_ = false;
};

LineEvent::LineEvent(Murvo_Event& event) : event_(event) {
    LineReader& reader = LineReader::instance();
    reader.launch();
    const std::scoped_lock lock(reader.mutex);
    reader.listeners.push_back(this);
}

LineEvent::~LineEvent() {
    LineReader& reader = LineReader::instance();
    const std::scoped_lock lock(reader.mutex);
    std::erase(reader.listeners, this);
}

void LineEvent::prompt(std::string_view text) {
    LineReader& reader = LineReader::instance();
    const std::scoped_lock lock(reader.mutex);
    reader.prompt = std::string(text) + (text.empty() ? "" : " ");
    reader.prompted.notify_one();
}

bool LineEvent::more() const {
    const std::scoped_lock lock(LineReader::instance().mutex);
    return !lines_.empty();
}

std::string LineEvent::getLine() {
    const std::scoped_lock lock(LineReader::instance().mutex);
    if (lines_.empty()) return "[ERROR -> getLine() called on empty Quon]";
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void console_input_detach() {
    LineReader::instance().stop();
}

void console_input_attach() {
    LineReader::instance().rearm();
}

}  // namespace murvo
