// Tells whether the JACK server is still there, whether it still runs its cycles, and whether it can run them
// while the calling thread waits. RtMidi notices none of these.
#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace murvo {

/// A JACK client of our own, without ports. JACK's threads only set its atomics.
class JackWatch {
public:
    /// The clients of a cycle run in any order. Once this many cycles have begun, each client has run one
    /// from its start to its end.
    static constexpr uint64_t kFullTurn = 3;

    /// The watch on the server that runs now, shared by all who ask. The first ask starts it, and so does
    /// the first after the server was lost, on a thread of its own that no server waits for; it may still be
    /// starting when given. It is `lost` when there is none, or when it could not start. After a loss, a
    /// process thread that began before it gets no new one.
    static std::shared_ptr<JackWatch> of_server();
    /// Lets the watch close with its last user, as the process's MIDI does at detach; or keeps it open for
    /// good where closing it would wait for a server that stands still.
    static void forget();

    JackWatch();
    JackWatch(const JackWatch&) = delete;
    ~JackWatch();

    /// From then on no client of that server may be used, or even closed: the JACK library frees them all
    /// as soon as anything in the process tries to make a new one.
    bool lost() const { return lost_; }
    uint64_t cycles() const { return cycles_; }
    /// False when the server is lost or stands still.
    bool wait_full_turn() const;
    /// Whether the server runs a cycle within a look from now. Once it has not, it gives false at once until
    /// it runs one. For what would otherwise wait for the server, such as closing a port or a client.
    bool turns() const;

    /// Whether the server can go on with its cycles while the calling thread waits, once the watch has
    /// started. A server started with `--sync` waits in each cycle for the process thread of every client.
    /// From such a thread, whatever waits for a cycle of that server (making, activating or closing a client,
    /// closing an output port) stalls it until it gives up, fails, and has the server throw the host out.
    /// On other threads, and on other servers, this is true once the watch has started. On a process thread
    /// it is true once a cycle has run while the thread waited, and from then on at once. A first call that
    /// sees none fails, as do those after it until the server runs a cycle; the next call then looks again,
    /// and a server that runs none again waits for the thread: it is false from then on at once.
    bool goes_on_without_caller() const;

private:
    /// Whether the caller may be the process thread of a JACK client.
    static bool may_be_process_thread();

    /// Opens and activates the client. Sets `started_` or `lost_`.
    void start();
    bool wait_started() const;
    /// Whether the server begins a cycle after the watch's count was `count`, while the caller waits from
    /// now.
    bool sees_cycle_after(uint64_t count) const;
    /// Whether the calling thread may make a new client after this watch saw its server go.
    bool may_follow() const;

    /// Tells this watch from those before it on the same thread.
    const uint64_t serial_;
    jack_client_t* client_ = nullptr;
    std::atomic<bool> started_ = false;
    std::atomic<bool> lost_ = false;
    /// When the server went, in nanoseconds of CLOCK_BOOTTIME; 0 for a watch that never reached one.
    std::atomic<int64_t> lost_at_ = 0;
    std::atomic<uint64_t> cycles_ = 0;
    /// The server's period, read without the client, which the JACK library may have freed meanwhile.
    jack_nframes_t rate_ = 1;
    std::atomic<jack_nframes_t> frames_ = 0;
    /// The count at which `turns` last saw no cycle run.
    mutable std::atomic<uint64_t> stood_still_at_ = UINT64_MAX;
};

/// Keeps until the process ends what cannot safely be freed: a client whose closing would wait for a server
/// that stands still, or whose server is gone, and what its threads use.
void abandon(std::initializer_list<std::shared_ptr<void>> things);

/// Counts the messages that may still be in the queue of a JACK output. RtMidi spins while that queue is
/// full, which is for ever when the server does not empty it.
class JackBacklog {
public:
    /// Counts one more message, sent in that cycle of the watch. False when it might not fit.
    bool admit(uint64_t cycle);

private:
    uint64_t latest_cycle_ = 0;
    /// In the latest cycle, and in those before it.
    std::array<int, JackWatch::kFullTurn> sent_{};
};

}  // namespace murvo
