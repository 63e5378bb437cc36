#include "support/jack_server.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/captured_output.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

/// The name is the same at each turn: JACK has room for eight servers, and takes back the place of one
/// that was killed only when its name is used again.
std::string server_name() {
    return "murvo-test-" + std::to_string(getuid());
}

std::string find_port(const std::string& part) {
    const ProgramResult listing = run_program({"jack_lsp"});
    if (listing.status != 0) return "";
    for (const std::string& port : split_lines(listing.output)) {
        if (port.find(part) != std::string::npos) return port;
    }
    return "";
}

}  // namespace

JackServer::Turn::Turn()
    : lock_file(open(("/tmp/" + server_name() + ".lock").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0600)) {
    if (flock(lock_file, LOCK_EX) != 0) throw std::runtime_error("cannot take the JACK tests' lock");
}

JackServer::Turn::~Turn() {
    close(lock_file);
}

JackServer::JackServer(int rate, int period) : rate_(rate), period_(period) {
    setenv("JACK_DEFAULT_SERVER", server_name().c_str(), true);
    setenv("JACK_NO_START_SERVER", "1", true);
    start();
}

void JackServer::start() {
    // In synchronous mode, with a long time-out, the server waits for a slow client and loses nothing.
    server_.emplace(std::vector<std::string>{"jackd", "--name", server_name(), "--no-realtime", "--sync",
                                             "--timeout", "5000", "-d", "dummy", "--rate",
                                             std::to_string(rate_), "--period", std::to_string(period_)});
    const bool answered =
        wait_until([&] { return !server_->running() || !find_port("system:playback_2").empty(); });
    if (!answered || !server_->running())
        throw std::runtime_error("jackd did not start:\n" + server_->output());
}

JackServer::~JackServer() {
    unsetenv("JACK_DEFAULT_SERVER");
}

std::string JackServer::wait_for_port(const std::string& part) const {
    std::string port;
    wait_until([&] { return !(port = find_port(part)).empty(); });
    return port;
}

}  // namespace murvo::test
