/*
 * Starts a program, feeds its input through a socket and collects both of its output streams in
 * one memory file. running() is the one place that reaps the child and stores its status; waiting,
 * signalling and the destructor all go through it. run_program() puts the steps together for a
 * program that reads its input and ends.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>

#include "support/wait.h"

namespace murvo::test {
namespace {

constexpr int kCouldNotStart = 127;
constexpr int kSignalBase = 128;

int checked(int result) {
    if (result < 0) throw std::system_error(errno, std::generic_category(), "cannot start a program");
    return result;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, int standard_input) {
    std::vector<char*> arguments;
    // The pointers refer to the strings in `command`, which outlives their use here; the null at
    // the end is required by execvp.
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    // Unlike pipes, a file never fills up, and a socket can be written to safely after the reader has gone.
    output_ = checked(memfd_create("output", MFD_CLOEXEC));
    fcntl(output_, F_SETFL, O_APPEND);
    int ends[2];
    checked(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
    input_ = ends[0];

    pid_ = checked(fork());
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A shell starts its background jobs with interrupts ignored, and that would be inherited.
        std::signal(SIGINT, SIG_DFL);
        // The copies made by dup2 lack the close-on-exec flag, so they survive execvp while the
        // original descriptors are closed.
        dup2(standard_input >= 0 ? standard_input : ends[1], STDIN_FILENO);
        dup2(output_, STDOUT_FILENO);
        dup2(output_, STDERR_FILENO);
        execvp(arguments[0], arguments.data());
        // Leaves without running exit handlers or flushing stream buffers that were copied from
        // the parent.
        _exit(kCouldNotStart);
    }
    close(ends[1]);
}

ChildProcess::~ChildProcess() {
    signal(SIGTERM);
    // A negative result means that the child is still running after the wait, so it is killed and
    // then reaped.
    if (wait() < 0) {
        signal(SIGKILL);
        wait();
    }
    close(input_);
    close(output_);
}

void ChildProcess::send(std::string_view text) {
    ::send(input_, text.data(), text.size(), MSG_NOSIGNAL);
}

void ChildProcess::close_input() {
    // The child sees the end of its input, while the descriptor stays open until the destructor
    // closes it.
    shutdown(input_, SHUT_WR);
}

void ChildProcess::signal(int number) {
    // Once the child has been reaped its number may belong to another process, so no signal is
    // sent after that.
    if (running()) kill(pid_, number);
}

std::string ChildProcess::output() const {
    std::string text;
    char bytes[4096];
    // The child shares this file's offset. pread takes its own position and leaves that offset
    // alone, so reading does not move the child's writes.
    for (ssize_t size; (size = pread(output_, bytes, sizeof bytes, text.size())) > 0;)
        text.append(bytes, size);
    return text;
}

bool ChildProcess::wait_for_output(std::string_view text) {
    const auto printed = [&] { return output().find(text) != std::string::npos; };
    wait_until([&] { return printed() || !running(); });
    // Looks once more, because the child may have printed the text just before it ended.
    return printed();
}

bool ChildProcess::running() {
    if (int status; !status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        // An exit code is kept as it is; death by signal 9 becomes 128 + 9 = 137, as in a shell.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalBase + WTERMSIG(status);
    }
    return !status_;
}

int ChildProcess::wait() {
    wait_until([&] { return !running(); });
    return status_.value_or(-1);
}

ProgramResult run_program(const std::vector<std::string>& command, std::string_view input) {
    ChildProcess child(command);
    child.send(input);
    child.close_input();
    // Braces evaluate from left to right, so the output is read after the wait.
    return {child.wait(), child.output()};
}

}  // namespace murvo::test
