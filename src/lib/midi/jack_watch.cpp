#include "lib/midi/jack_watch.h"

#include <RtMidi.h>
#include <jack/jack.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace murvo {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestTurn = 1s;

/// How long a caller waits for a new watch to start. A server without real-time scheduling takes about a
/// second to open and activate a client while a process thread holds its cycle up; one with it, four
/// periods. A server started with `--sync` can start none before such a thread returns, so there its first
/// open costs this long.
constexpr auto kStartPatience = 2s;

/// How long a look waits for the cycles that it needs at least, and in periods. A server that stands still
/// for longer fails only the calls that look meanwhile.
constexpr auto kShortestLook = 50ms;
constexpr int kLookPeriods = 3;

/// How often the count of cycles is looked at by a caller, and by the watch's thread while the server
/// stands still after the watch was left to it.
constexpr auto kCycleLook = 250us;
constexpr auto kStillLook = 10ms;

/// How often an idle watch's thread looks whether the server has gone, which JACK's threads cannot tell it.
constexpr auto kLossLook = 1s;

/// RtMidi's queue has 16 KB, and a message takes its three bytes and four for their number.
constexpr int kQueuedMessages = 2300;

/// The watch that `of_server` gives, kept until `forget` so that one that is still starting does not close
/// with its first user.
struct CurrentWatch {
    std::mutex mutex;
    std::shared_ptr<JackWatch> watch;
    /// The one forgotten last, which may still be starting.
    std::weak_ptr<JackWatch> forgotten;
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

int64_t boot_time_ns() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * int64_t{1'000'000'000} + now.tv_nsec;
}

/// When the calling thread began, in clock ticks since the machine booted, as field 22 of its stat line says.
std::optional<int64_t> thread_start_ticks() {
    std::ifstream stat("/proc/thread-self/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::nullopt;
    // Field 2, the thread's name in brackets, may hold spaces and brackets of its own; no later one does.
    size_t at = line.rfind(')');
    for (int field = 2; field < 22 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
    int64_t ticks = 0;
    if (at == std::string::npos ||
        std::from_chars(line.data() + at + 1, line.data() + line.size(), ticks).ec != std::errc())
        return std::nullopt;
    return ticks;
}

}  // namespace

void abandon(std::initializer_list<std::shared_ptr<void>> things) {
    static auto& mutex = *new std::mutex;
    static auto& abandoned = *new std::vector<std::shared_ptr<void>>;
    const std::scoped_lock lock(mutex);
    abandoned.insert(abandoned.end(), things);
}

std::shared_ptr<JackWatch> JackWatch::of_server() {
    const std::scoped_lock lock(current().mutex);
    std::shared_ptr<JackWatch>& watch = current().watch;
    if (watch && !(watch->lost() && watch->may_follow())) return watch;
    if (const auto forgotten = current().forgotten.lock(); !watch && forgotten && forgotten->take_back()) {
        return watch = forgotten;
    }
    watch = std::make_shared<JackWatch>();
    try {
        std::thread(serve, watch).detach();
    } catch (const std::system_error&) {
        watch->lost_ = true;
    }
    return watch;
}

JackWatch::JackWatch() : serial_(++g_watches_made) {}

void JackWatch::serve(std::shared_ptr<JackWatch> watch) {
    // The thread holds the watch until the start has ended, however long the server takes, and then only
    // once it has been left to it.
    watch->start();
    const std::shared_ptr<Handover> handover = watch->handover_;
    watch.reset();
    std::unique_lock lock(handover->mutex);
    const auto woken = [&] { return handover->left || handover->done || handover->gone; };
    while (!handover->changed.wait_for(lock, kLossLook, woken)) continue;
    const std::shared_ptr<JackWatch> left = std::move(handover->left);
    lock.unlock();
    // Then the watch closes here, unless a client that outlived the detach still uses it.
    if (left) left->close_kept();
}

void JackWatch::forget() {
    std::shared_ptr<JackWatch> forgotten;
    {
        const std::scoped_lock lock(current().mutex);
        forgotten.swap(current().watch);
        current().forgotten = forgotten;
    }
    if (!forgotten || forgotten->lost()) return;
    bool keeps = false;
    {
        const std::scoped_lock lock(forgotten->handover_->mutex);
        keeps = !forgotten->kept_.empty();
    }
    // A start that has not ended, the closing of the client and that of the kept ones all wait for the
    // server.
    if (forgotten->started_ && !keeps && forgotten->turns()) return;
    forgotten->leave(forgotten);
}

void JackWatch::leave(std::shared_ptr<JackWatch> self) {
    const std::scoped_lock lock(handover_->mutex);
    // A watch whose server has gone closes nothing, wherever it is freed.
    if (handover_->done || lost()) return;
    handover_->left = std::move(self);
    handover_->changed.notify_all();
}

bool JackWatch::take_back() {
    const std::scoped_lock lock(handover_->mutex);
    if (handover_->left.get() != this || started_ || lost()) return false;
    handover_->left.reset();
    return true;
}

void JackWatch::end_handover() {
    const std::scoped_lock lock(handover_->mutex);
    handover_->done = true;
    handover_->changed.notify_all();
}

void JackWatch::keep(std::shared_ptr<RtMidi> client, std::shared_ptr<void> callback_data) {
    const std::scoped_lock lock(handover_->mutex);
    kept_.push_back({std::move(callback_data), std::move(client)});
}

void JackWatch::close_kept() {
    // News of the clients closed at the detach comes some cycles after the server goes on. A port that is
    // unregistered meanwhile can crash its own client, so only then are the ports closed, and a full turn
    // later, once no process thread is still at one, the clients.
    bool goes_on = reaches(cycles() + kFullTurn);
    std::vector<Kept> kept;
    {
        const std::scoped_lock lock(handover_->mutex);
        kept.swap(kept_);
    }
    if (goes_on) {
        for (const Kept& client : kept) {
            if (client.client->isPortOpen()) client.client->closePort();
        }
        goes_on = reaches(cycles() + kFullTurn);
    }
    while (goes_on && !kept.empty() && !lost()) kept.pop_back();
    for (Kept& client : kept) abandon({client.client, client.callback_data});
}

bool JackWatch::reaches(uint64_t count) const {
    while (cycles() < count) {
        if (lost()) return false;
        std::this_thread::sleep_for(kStillLook);
    }
    return true;
}

void JackWatch::start() {
    client_ = jack_client_open("Murvo MIDI watch", JackNoStartServer, nullptr);
    if (client_) {
        const auto count_cycle = [](jack_nframes_t, void* self) {
            ++static_cast<JackWatch*>(self)->cycles_;
            return 0;
        };
        const auto note_loss = [](void* self) {
            auto& watch = *static_cast<JackWatch*>(self);
            // Whoever sees `lost_` may free the watch and its handover, so that is set last.
            watch.handover_->gone = true;
            watch.lost_at_ = boot_time_ns();
            watch.lost_ = true;
        };
        const auto note_period = [](jack_nframes_t frames, void* self) {
            static_cast<JackWatch*>(self)->frames_ = frames;
            return 0;
        };
        rate_ = std::max<jack_nframes_t>(jack_get_sample_rate(client_), 1);
        frames_ = jack_get_buffer_size(client_);
        jack_set_process_callback(client_, count_cycle, this);
        jack_set_buffer_size_callback(client_, note_period, this);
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
    end_handover();
}

bool JackWatch::wait_started() const {
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    while (!started_ && !lost()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return started_;
}

JackWatch::~JackWatch() {
    // Only the watch's thread may close a kept client, once it has seen the server go on; kept since, or
    // after the server went, they stay.
    for (Kept& client : kept_) abandon({client.client, client.callback_data});
    if (client_ && !lost()) jack_client_close(client_);
    end_handover();
}

bool JackWatch::may_follow() const {
    // The JACK library frees every client of a server that has gone at the first new client that anything in
    // the process makes, even one whose process thread is in the middle of a cycle. JACK starts a process
    // thread for each client that it activates, so one that began after the loss has a client made since,
    // and that has had the others freed.
    if (lost_at_ == 0 || !may_be_process_thread()) return true;
    const std::optional<int64_t> began = thread_start_ticks();
    const int64_t tick_ns = 1'000'000'000 / sysconf(_SC_CLK_TCK);
    // One that began in the tick of the loss counts as older.
    return began && *began > lost_at_ / tick_ns;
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

bool JackWatch::turns() const {
    const uint64_t count = cycles();
    if (lost() || count == stood_still_at_) return false;
    if (sees_cycle_after(count)) return true;
    stood_still_at_ = count;
    return false;
}

bool JackWatch::goes_on_without_caller() const {
    if (lost()) return false;
    if (!may_be_process_thread()) return wait_started();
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
    if (sees_cycle_after(cycles())) {
        finding.seen = Finding::kGoesOn;
    } else if (finding.seen == Finding::kNothing) {
        finding = {.watch = serial_, .seen = Finding::kStoodStill, .cycle = cycles()};
    } else {
        finding.seen = Finding::kHeldUp;
    }
    return finding.seen == Finding::kGoesOn;
}

bool JackWatch::sees_cycle_after(uint64_t count) const {
    // Before the watch has started, its start is the sign: it takes cycles of the server.
    auto patience = std::chrono::duration_cast<std::chrono::microseconds>(kStartPatience);
    if (started_) {
        const std::chrono::microseconds period(uint64_t{1'000'000} * frames_ / rate_);
        patience = std::max<std::chrono::microseconds>(kShortestLook, kLookPeriods * period);
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // A cycle that the server began before it stood still can still reach the watch; only the one after it
    // tells that the server goes on.
    while (!started_ || cycles() < count + 2) {
        if (lost() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kCycleLook);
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
