#include "support/jack_server.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <jack/jack.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/captured_output.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

namespace fs = std::filesystem;

/// Where libjack keeps what its clients and servers share.
const fs::path kSharedMemory = "/dev/shm";

/// The name is the same at each turn: JACK has room for eight servers, and takes back the place of one
/// that was killed only when its name is used again.
std::string server_name() {
    return "murvo-test-" + std::to_string(getuid());
}

/// A running server of the user listens on a socket named after it and the user.
bool is_server_socket(const fs::directory_entry& entry) {
    const std::string name = entry.path().filename();
    const std::string ending = "_" + std::to_string(getuid()) + "_0";
    return name.starts_with("jack_") && name.ends_with(ending) && entry.is_socket();
}

fs::path server_socket(const std::string& server = server_name()) {
    return kSharedMemory / ("jack_" + server + "_" + std::to_string(getuid()) + "_0");
}

/// A server that crashed can leave its metadata store half made. While no server of the user runs, nothing
/// needs the store, so each turn starts with none, as every server leaves it when it ends well.
void remove_orphaned_store() {
    std::error_code ignored;
    fs::remove(server_socket(), ignored);
    for (const auto& entry : fs::directory_iterator(kSharedMemory, ignored))
        if (is_server_socket(entry)) return;
    fs::remove_all(kSharedMemory / ("jack_db-" + std::to_string(getuid())), ignored);
}

std::string find_port(const std::string& part) {
    const ProgramResult listing = run_program({"jack_lsp"});
    if (listing.status != 0) return "";
    for (const std::string& port : split_lines(listing.output)) {
        if (port.find(part) != std::string::npos) return port;
    }
    return "";
}

/// The name of the clients with which `JackChanges` learns when it has seen all that came before.
constexpr char kMarker[] = "murvo-test-marker";

/// How many `WithoutJack` live in this process, and how long the latest makes an open take, in ms.
std::atomic<int> jack_absences = 0;
std::atomic<int64_t> jack_answer_time = 0;

std::atomic<int> jack_asks = 0;

}  // namespace

JackTurn::JackTurn()
    : lock_file_(open(("/tmp/" + server_name() + ".lock").c_str(), O_CREAT | O_RDONLY | O_CLOEXEC, 0600)) {
    if (flock(lock_file_, LOCK_EX) != 0) throw std::runtime_error("cannot take the JACK tests' lock");
}

JackTurn::~JackTurn() {
    close(lock_file_);
}

JackServer::JackServer(int rate, int period, Kind kind, int port_limit)
    : rate_(rate), period_(period), kind_(kind), port_limit_(port_limit) {
    setenv("JACK_DEFAULT_SERVER", server_name().c_str(), true);
    setenv("JACK_NO_START_SERVER", "1", true);
    start();
}

void JackServer::start() {
    remove_orphaned_store();
    // A server of the same name that a crashed test left behind holds the name until it has gone.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (bool again = false;; again = true) {
        if (again) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> command = {"jackd", "--name", server_name(),
                                            kind_ == kRealTime ? "--realtime" : "--no-realtime"};
        if (kind_ == kSynchronous) command.insert(command.end(), {"--sync", "--timeout", "5000"});
        if (port_limit_ > 0) command.insert(command.end(), {"--port-max", std::to_string(port_limit_)});
        command.insert(command.end(),
                       {"-d", "dummy", "--rate", std::to_string(rate_), "--period", std::to_string(period_)});
        server_.emplace(command);
        // The server makes the shared store before it listens; no client may open before then.
        wait_until([&] { return !server_->running() || fs::is_socket(server_socket()); });
        const bool name_taken =
            !server_->running() && server_->output().find("already active") != std::string::npos;
        if (!name_taken || std::chrono::steady_clock::now() > deadline) break;
    }
    const auto answered = [&] { return !server_->running() || !find_port("system:playback_2").empty(); };
    if (!server_->running() || !wait_until(answered) || !server_->running())
        throw std::runtime_error("jackd did not start:\n" + server_->output());
}

int JackServer::terminate() {
    server_->signal(SIGTERM);
    return server_->wait();
}

JackServer::~JackServer() {
    unsetenv("JACK_DEFAULT_SERVER");
}

std::string JackServer::wait_for_port(const std::string& part) const {
    std::string port;
    wait_until([&] { return !(port = find_port(part)).empty(); });
    return port;
}

StandStill::StandStill(JackServer& server, std::chrono::milliseconds longest) : server_(server) {
    server_.freeze(true);
    thaw_ = std::jthread([this, longest](std::stop_token ending) {
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, ending, longest, [] { return false; });
        server_.freeze(false);
    });
}

StandStill::~StandStill() {
    thaw_.request_stop();
}

void StillPoint::reach() {
    std::unique_lock lock(mutex_);
    if (state_ != kAhead) return;
    state_ = kReached;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kPatience, [&] { return state_ != kReached; })) state_ = kPassed;
}

bool StillPoint::stand_still(std::chrono::milliseconds length) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPatience, [&] { return state_ != kAhead; });
    if (state_ != kReached) {
        state_ = kPassed;
        return false;
    }
    const StandStill still(server_, length);
    state_ = kStill;
    changed_.notify_all();
    lock.unlock();
    std::this_thread::sleep_for(length);
    lock.lock();
    state_ = kPassed;
    return true;
}

JackChanges::JackChanges() : client_(jack_client_open("murvo-test-changes", JackNoStartServer, nullptr)) {
    if (!client_) throw std::runtime_error("cannot watch a JACK server that does not answer");
    const JackClientRegistrationCallback on_client = [](const char* name, int opened, void* self) {
        static_cast<JackChanges*>(self)->note(opened ? kClientOpened : kClientClosed, name);
    };
    const JackPortRegistrationCallback on_port = [](jack_port_id_t, int registered, void* self) {
        static_cast<JackChanges*>(self)->note(registered ? kPortRegistered : kPortUnregistered, "");
    };
    jack_set_client_registration_callback(client_, on_client, this);
    jack_set_port_registration_callback(client_, on_port, this);
    if (jack_activate(client_) != 0) throw std::runtime_error("cannot watch the JACK server");
}

JackChanges::~JackChanges() {
    jack_client_close(client_);
}

std::vector<JackChanges::Seen> JackChanges::seen() {
    jack_client_t* marker = jack_client_open(kMarker, JackNoStartServer, nullptr);
    if (!marker) throw std::runtime_error("cannot reach the JACK server");
    const std::string name = jack_get_client_name(marker);
    std::unique_lock lock(mutex_);
    const bool marked = marked_.wait_for(lock, kPatience, [&] { return markers_.erase(name) > 0; });
    std::vector<Seen> seen = seen_;
    lock.unlock();
    jack_client_close(marker);
    if (!marked) throw std::runtime_error("the JACK server sent no news of a new client");
    return seen;
}

int JackChanges::count(Change change, std::string_view client) {
    return count_in(seen(), change, client);
}

int JackChanges::still_open(std::string_view client) {
    // Both counts from one look, so that no change comes between them.
    const std::vector<Seen> all = seen();
    return count_in(all, kClientOpened, client) - count_in(all, kClientClosed, client);
}

int JackChanges::count_in(const std::vector<Seen>& all, Change change, std::string_view client) {
    return static_cast<int>(std::ranges::count_if(
        all, [&](const Seen& seen) { return seen.change == change && seen.client.starts_with(client); }));
}

void JackChanges::note(Change change, const char* client) {
    const std::scoped_lock lock(mutex_);
    if (!std::string_view(client).starts_with(kMarker)) {
        seen_.push_back({change, client});
    } else if (change == kClientOpened) {
        markers_.insert(client);
        marked_.notify_all();
    }
}

StaleServerSocket::StaleServerSocket(const std::string& server) : path_(server_socket(server)) {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    // Bound and closed without listening, it refuses every connection, as a dead server's does.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(socket);
    if (!bound) throw std::runtime_error("cannot leave a socket at " + path_);
}

StaleServerSocket::~StaleServerSocket() {
    std::error_code ignored;
    fs::remove(path_, ignored);
}

int jack_clients_asked() {
    return murvo::test::jack_asks;
}

WithoutJack::WithoutJack(std::chrono::milliseconds answer_after) {
    jack_answer_time = answer_after.count();
    ++jack_absences;
}

WithoutJack::~WithoutJack() {
    --jack_absences;
}

}  // namespace murvo::test

/// Stands in front of libjack's own, for every caller in the process: the engine, RtMidi and RtAudio.
extern "C" __attribute__((visibility("default"))) jack_client_t* jack_client_open(const char* name,
                                                                                  jack_options_t options,
                                                                                  jack_status_t* status,
                                                                                  ...) {
    using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
    static const auto jack_own = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "jack_client_open"));
    ++murvo::test::jack_asks;
    if (murvo::test::jack_absences > 0 || !jack_own) {
        try {
            // A cancellation point.
            std::this_thread::sleep_for(std::chrono::milliseconds(murvo::test::jack_answer_time));
        } catch (...) {
        }
        if (status) *status = static_cast<jack_status_t>(JackFailure | JackServerFailed);
        return nullptr;
    }
    if (!(options & JackServerName)) return jack_own(name, options, status);
    va_list rest;
    va_start(rest, status);
    const char* server = va_arg(rest, const char*);
    va_end(rest);
    return jack_own(name, options, status, server);
}
