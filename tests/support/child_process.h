// Another program, run by a test. It inherits the working directory and the environment, and never
// outlives the thread that started it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvo::test {

class ChildProcess {
public:
    /// The program, as a path or a name on PATH, then its arguments. Its standard input is `send`, unless
    /// another descriptor, such as a terminal, is given for it.
    explicit ChildProcess(const std::vector<std::string>& command, int standard_input = -1);
    ChildProcess(const ChildProcess&) = delete;
    /// Asks a program that still runs to end, and kills it when it will not.
    ~ChildProcess();

    /// Writes to the program's standard input.
    void send(std::string_view text);
    void close_input();
    void signal(int number);

    /// Standard output and error so far, together.
    std::string output() const;
    /// Waits for the text. False when the program ends, or patience does, without it.
    bool wait_for_output(std::string_view text);

    bool running();
    pid_t pid() const { return pid_; }
    /// Waits for the end. Gives the exit status, 128 plus the number of a fatal signal, 127 for a program
    /// that could not be started, or -1 when patience ran out.
    int wait();

private:
    pid_t pid_;
    int input_;
    int output_;
    std::optional<int> status_;
};

struct ProgramResult {
    int status;
    std::string output;
};

/// Runs a program to its end on the given standard input.
ProgramResult run_program(const std::vector<std::string>& command, std::string_view input = "");

}  // namespace murvo::test
