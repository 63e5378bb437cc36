// A JACK server with the dummy driver: a sound and MIDI device for tests on a machine that has none.
#pragma once

#include <csignal>
#include <optional>
#include <string>

#include "support/child_process.h"

namespace murvo::test {

/// Runs under a name that no other server has. While it lives it is the default server of this process
/// and its children. It has two capture and two playback ports.
class JackServer {
public:
    /// Returns once clients can connect; throws, with the server's output, when it does not come up.
    explicit JackServer(int rate = 44100, int period = 256);
    JackServer(const JackServer&) = delete;
    ~JackServer();

    /// Waits for a port whose full name holds `part`. Gives the full name, or nothing when none came.
    std::string wait_for_port(const std::string& part) const;

    /// Ends the server under its clients' feet, and starts one of the same name again.
    void stop() { server_.reset(); }
    void start();
    /// A frozen server keeps its clients but runs no cycles, like one whose sound card was pulled out.
    void freeze(bool frozen) { server_->signal(frozen ? SIGSTOP : SIGCONT); }

private:
    /// Makes tests take turns, across all build trees of the machine. Clients of the same name get in each
    /// other's way even on different servers, as the socket on which they connect is named after them alone.
    struct Turn {
        Turn();
        ~Turn();
        int lock_file;
    };

    Turn turn_;
    int rate_;
    int period_;
    std::optional<ChildProcess> server_;
};

}  // namespace murvo::test
