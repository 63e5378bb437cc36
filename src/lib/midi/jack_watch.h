// Tells whether the JACK server is still there, whether it still runs its cycles, and whether it can run them
// while the calling thread waits. RtMidi notices none of these.
#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

class RtMidi;

namespace murvo {

/// A JACK client of our own, without ports, and a thread that starts it and closes what a server that stood
/// still kept open. JACK's threads only set its atomics, as the JACK library may cancel them anywhere.
class JackWatch {
public:
    /// The clients of a cycle run in any order. Once this many cycles have begun, each client has run one
    /// from its start to its end.
    static constexpr uint64_t kFullTurn = 3;

    /// The watch on the server that runs now, shared by all who ask. The first ask starts it, and so does
    /// the first after the server was lost, on a thread of its own that no server waits for; it may still be
    /// starting when given. A watch forgotten while it still starts is given again rather than started
    /// beside. It is `lost` when there is none, or when it could not start. After a loss, a process thread
    /// that began before it gets no new one.
    static std::shared_ptr<JackWatch> of_server();
    /// Lets the watch close with its last user, as the process's MIDI does at detach. Where that would wait
    /// for the server, because the watch still starts, the server stands still, or a client is kept for it,
    /// the watch's own thread closes them all instead, once a cycle shows that the server goes on.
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

    /// Keeps a client of this server whose closing would wait for the server, and what its callback uses,
    /// for the watch's thread to close once the watch is forgotten and the server goes on. Should the server
    /// go first, they are kept until the process ends, as `abandon` keeps them.
    void keep(std::shared_ptr<RtMidi> client, std::shared_ptr<void> callback_data);

private:
    /// A client that `keep` was given, in the order in which its parts are freed from the last.
    struct Kept {
        std::shared_ptr<void> callback_data;
        std::shared_ptr<RtMidi> client;
    };
    /// What the watch's thread is given, which outlives the watch.
    struct Handover {
        std::mutex mutex;
        std::condition_variable changed;
        /// The watch, once forgotten where closing it would wait for the server.
        std::shared_ptr<JackWatch> left;
        /// Nothing more can be left: the watch has closed, or could not start.
        bool done = false;
        /// The server has gone. Set without the mutex.
        std::atomic<bool> gone = false;
    };

    /// Whether the caller may be the process thread of a JACK client.
    static bool may_be_process_thread();
    /// The body of the watch's thread.
    static void serve(std::shared_ptr<JackWatch> watch);

    /// Opens and activates the client. Sets `started_` or `lost_`.
    void start();
    bool wait_started() const;
    /// Wakes the watch's thread for good.
    void end_handover();
    /// Hands the watch to its thread.
    void leave(std::shared_ptr<JackWatch> self);
    /// Takes back a watch that has been left while it still starts.
    bool take_back();
    /// On the watch's thread: once the server goes on, closes the ports of the kept clients, and then the
    /// clients, as `midi_detach` closes the others.
    void close_kept();
    /// On the watch's thread: whether the count reaches `count` before the server is lost, however long that
    /// takes.
    bool reaches(uint64_t count) const;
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
    const std::shared_ptr<Handover> handover_ = std::make_shared<Handover>();
    /// Guarded by the handover's mutex.
    std::vector<Kept> kept_;
};

/// Keeps until the process ends what cannot safely be freed: a client whose server is gone, and what its
/// threads use.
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
