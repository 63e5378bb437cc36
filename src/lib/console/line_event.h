// Lines typed on standard input. One thread reads a line for each prompt and gives every listener a copy.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace murvo {

class Murvo_Event;

/// One listener, with the lines that it has not taken yet. The first one starts the thread.
class LineEvent {
public:
    /// Each line broadcasts `event`.
    explicit LineEvent(Murvo_Event& event);
    LineEvent(const LineEvent&) = delete;
    ~LineEvent();

    /// Asks for a line. Prompts that come before it has been typed are all answered by that one line.
    void prompt(std::string_view text);

    bool more() const;
    bool can_wait() const { return !more(); }
    /// The oldest line, or an error text when there is none.
    std::string getLine();

private:
    friend class LineReader;

    Murvo_Event& event_;
    std::deque<std::string> lines_;  ///< Guarded by the reader's mutex.
};

/// Ends the reading thread for the rest of the engine's life, even in the middle of a line. Any thread may
/// call it.
void console_input_detach();
/// Lets the first listener of a new engine start the thread again, as the thread is one for each engine.
void console_input_attach();

}  // namespace murvo
