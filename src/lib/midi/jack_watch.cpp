#include "lib/midi/jack_watch.h"

#include <jack/jack.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>

namespace murvo {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestTurn = 1s;

/// How long a caller that the server may be waiting for waits for a new watch to start. On an ordinary
/// server whose cycle waits for the caller, a client takes about four periods to open and activate, 90 ms at
/// 1024 frames of 48 kHz. A server started with `--sync` can start none before the caller returns, so there
/// the first open of the process costs this long.
constexpr auto kStartPatience = 200ms;

/// How often the start of a new cycle is looked for.
constexpr auto kCycleLook = 250us;

/// How long a process thread looks at first for a cycle that does not come. A server that stands still for
/// a moment, say while the machine is busy, goes on within this. One started with `--sync` does not while
/// the caller waits, and so a first open there costs this long.
constexpr auto kFirstLook = 50ms;

/// RtMidi's queue has 16 KB, and a message takes its three bytes and four for their number.
constexpr int kQueuedMessages = 2300;

/// The watch that `of_server` gives, kept until `forget` so that one that is still starting does not close
/// with its first user.
struct CurrentWatch {
    std::mutex mutex;
    std::shared_ptr<JackWatch> watch;
};

CurrentWatch& current() {
    static auto& current = *new CurrentWatch;
    return current;
}

std::atomic<uint64_t> g_watches_made = 0;

/// What this thread has seen of the server of one watch, told by its serial. A server that went on while a
/// process thread waited never waits for it, and one that waits for it in one cycle does so in all of them.
/// But one that stood still once may only have stopped for a moment, so that takes a second sign, in a later
/// cycle, to tell.
struct Finding {
    enum Seen { kNothing, kGoesOn, kStoodStill, kHeldUp };

    uint64_t watch = 0;
    Seen seen = kNothing;
    /// The watch's count when the server stood still.
    uint64_t cycle = 0;
};

thread_local Finding t_finding;

/// Whether the server that a new client would reach runs, asked without the JACK library, which would
/// report on standard error each time it finds none. A server listens on a socket named after it and its
/// user.
bool server_listens() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    const std::string server = name && *name ? name : "default";
    std::error_code ignored;
    return std::filesystem::is_socket("/dev/shm/jack_" + server + "_" + std::to_string(getuid()) + "_0",
                                      ignored);
}

}  // namespace

std::shared_ptr<JackWatch> JackWatch::of_server() {
    const std::scoped_lock lock(current().mutex);
    std::shared_ptr<JackWatch>& watch = current().watch;
    const bool process_thread = may_be_process_thread();
    if (watch && !watch->lost()) {
        // One that started for a process thread finishes once that thread has returned to its server.
        if (!process_thread) watch->wait_started(std::chrono::hours(1));
        return watch;
    }
    // A process thread of a client of the lost server goes on only until it returns, while its host closes
    // that client. The first new client would have the JACK library free it under the host's feet.
    if (watch && process_thread) return watch;
    watch = std::make_shared<JackWatch>();
    if (process_thread) {
        // The server may not go on until this thread returns, and no client starts before it does.
        watch->starter_ = std::jthread([started = watch.get()] { started->start(); });
        watch->wait_started(kStartPatience);
    } else {
        watch->start();
    }
    return watch;
}

JackWatch::JackWatch() : serial_(++g_watches_made) {}

void JackWatch::start_ahead() {
    if (!may_be_process_thread() && server_listens()) of_server();
}

void JackWatch::forget() {
    std::shared_ptr<JackWatch> forgotten;
    const std::scoped_lock lock(current().mutex);
    forgotten.swap(current().watch);
}

void JackWatch::start() {
    client_ = jack_client_open("Murvo MIDI watch", JackNoStartServer, nullptr);
    if (client_) {
        const auto count_cycle = [](jack_nframes_t, void* self) {
            ++static_cast<JackWatch*>(self)->cycles_;
            return 0;
        };
        const auto note_loss = [](void* self) { static_cast<JackWatch*>(self)->lost_ = true; };
        jack_set_process_callback(client_, count_cycle, this);
        jack_on_shutdown(client_, note_loss, this);
        if (jack_activate(client_) == 0) {
            started_ = true;
            return;
        }
        // As when a synchronous server gave up on the process thread that waited for this.
        if (!lost()) jack_client_close(client_);
        client_ = nullptr;
    }
    lost_ = true;
}

bool JackWatch::wait_started(std::chrono::steady_clock::duration patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!started_ && !lost()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return started_;
}

JackWatch::~JackWatch() {
    if (starter_.joinable()) starter_.join();
    if (client_ && !lost()) jack_client_close(client_);
}

bool JackWatch::wait_full_turn() const {
    const uint64_t wanted = cycles() + kFullTurn;
    const auto deadline = std::chrono::steady_clock::now() + kLongestTurn;
    while (cycles() < wanted) {
        if (lost() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool JackWatch::goes_on_without_caller() const {
    if (lost()) return false;
    if (!may_be_process_thread()) return true;
    if (!started_) return false;
    Finding& finding = t_finding;
    if (finding.watch != serial_) finding = {.watch = serial_};
    switch (finding.seen) {
    case Finding::kGoesOn: return true;
    case Finding::kHeldUp: return false;
    // Until a cycle has run, it is the same stand-still.
    case Finding::kStoodStill:
        if (cycles() == finding.cycle) return false;
        break;
    case Finding::kNothing: break;
    }
    const bool first_look = finding.seen == Finding::kNothing;
    const std::optional<bool> went_on = sees_next_cycle(first_look ? kFirstLook : 0ms);
    if (!went_on) return false;
    if (*went_on) {
        finding.seen = Finding::kGoesOn;
    } else if (first_look) {
        finding = {.watch = serial_, .seen = Finding::kStoodStill, .cycle = cycles()};
    } else {
        finding.seen = Finding::kHeldUp;
    }
    return *went_on;
}

std::optional<bool> JackWatch::sees_next_cycle(std::chrono::microseconds patience) const {
    jack_nframes_t frames = 0;
    jack_time_t began = 0, next = 0;
    float period = 0;
    if (jack_get_cycle_times(client_, &frames, &began, &next, &period) != 0) return std::nullopt;
    // A period after the next cycle was due, it has begun unless the server waits for this thread or stands
    // still.
    const jack_time_t deadline = std::max(next + static_cast<jack_time_t>(period),
                                          jack_get_time() + static_cast<jack_time_t>(patience.count()));
    for (jack_time_t began_now = began; began_now == began; std::this_thread::sleep_for(kCycleLook)) {
        if (lost()) return std::nullopt;
        if (jack_get_time() > deadline) return false;
        if (jack_get_cycle_times(client_, &frames, &began_now, &next, &period) != 0) return std::nullopt;
    }
    return true;
}

bool JackWatch::may_be_process_thread() {
    // The JACK library lets the process thread of each of its clients be cancelled at any instruction, so
    // that closing the client can end it wherever it is. Other threads of a host keep the default.
    int type = PTHREAD_CANCEL_DEFERRED;
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &type);
    pthread_setcanceltype(type, nullptr);
    return type == PTHREAD_CANCEL_ASYNCHRONOUS;
}

bool JackBacklog::admit(uint64_t cycle) {
    const size_t passed = std::min<uint64_t>(cycle - latest_cycle_, sent_.size());
    std::shift_right(sent_.begin(), sent_.end(), passed);
    std::fill_n(sent_.begin(), passed, 0);
    latest_cycle_ = cycle;

    if (std::reduce(sent_.begin(), sent_.end()) >= kQueuedMessages) return false;
    ++sent_.front();
    return true;
}

}  // namespace murvo
