// Tells whether the JACK server is still there and still runs its cycles. RtMidi notices neither.
#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace murvo {

/// A JACK client of our own, without ports. JACK's threads only set its two atomics.
class JackWatch {
public:
    /// The clients of a cycle run in any order. Once this many cycles have begun, each client has run one
    /// from its start to its end.
    static constexpr uint64_t kFullTurn = 3;

    /// The watch on the server that runs now, shared by all who ask. It is `lost` when there is none.
    static std::shared_ptr<JackWatch> of_server();

    JackWatch() = default;
    JackWatch(const JackWatch&) = delete;
    ~JackWatch();

    /// From then on no client of that server may be used, or even closed: the JACK library frees them all
    /// as soon as anything in the process tries to make a new one.
    bool lost() const { return lost_; }
    uint64_t cycles() const { return cycles_; }
    /// False when the server is lost or stands still.
    bool wait_full_turn() const;

private:
    bool start();

    jack_client_t* client_ = nullptr;
    std::atomic<bool> lost_ = false;
    std::atomic<uint64_t> cycles_ = 0;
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
