// Tells whether the JACK server is still there, whether it still runs its cycles, and whether it can run them
// while the calling thread waits. RtMidi notices none of these.
#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace murvo {

/// A JACK client of our own, without ports. JACK's threads only set its atomics.
class JackWatch {
public:
    /// The clients of a cycle run in any order. Once this many cycles have begun, each client has run one
    /// from its start to its end.
    static constexpr uint64_t kFullTurn = 3;

    /// The watch on the server that runs now, made at the first ask and shared by all who ask after. It is
    /// `lost` when there is none, or when it could not start. A process thread waits for a new one only
    /// briefly, and after a loss gets no new one.
    static std::shared_ptr<JackWatch> of_server();
    /// Starts the watch on the server that runs now, if one does, so that a process thread finds it started
    /// and never waits for that: there a client takes longer to start than such a thread may wait, as the
    /// server's cycle waits for the thread. For a thread that no server waits for; on others it does
    /// nothing. It costs a client on the server, and the time to open and activate it.
    static void start_ahead();
    /// Lets the watch close with its last user, as the process's MIDI does at detach.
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

    /// Whether the server can go on with its cycles while the calling thread waits. A server started with
    /// `--sync` waits in each cycle for the process thread of every client. From such a thread, whatever
    /// waits for a cycle of that server (making, activating or closing a client, closing an output port)
    /// stalls it until it gives up, fails, and has the server throw the host out. On other threads, and on
    /// other servers, this is true at once. On a process thread it takes up to a period to find out, and no
    /// time at all once the thread has. A server that stands still meanwhile makes that call false; then a
    /// call in a later cycle looks again, for up to two periods.
    bool goes_on_without_caller() const;

private:
    /// Whether the caller may be the process thread of a JACK client.
    static bool may_be_process_thread();

    /// Opens and activates the client, on whatever thread. Sets `started_` or `lost_`.
    void start();
    bool wait_started(std::chrono::steady_clock::duration patience) const;
    /// Whether the next cycle begins within a period after it is due, or within `patience` if that is
    /// longer. Nothing when the server is lost or does not answer.
    std::optional<bool> sees_next_cycle(std::chrono::microseconds patience) const;

    /// Tells this watch from those before it on the same thread.
    const uint64_t serial_;
    jack_client_t* client_ = nullptr;
    std::atomic<bool> started_ = false;
    std::atomic<bool> lost_ = false;
    std::atomic<uint64_t> cycles_ = 0;
    /// Starts the client for a caller that the server may be waiting for.
    std::jthread starter_;
};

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
