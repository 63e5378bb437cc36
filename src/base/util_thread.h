// The engine's thread and mutex.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

namespace murvo {

/// A mutex that is not recursive. Hold it with `std::scoped_lock`.
class XMutex : public std::mutex {
public:
    void acquire() { lock(); }
    void release() { unlock(); }
};

/// A thread that ends when asked to: its body polls the stop token, and its owner joins it.
class XThread {
public:
    /// Ends any earlier run first. False when the system has no thread to give.
    bool start(std::function<void(std::stop_token)> body) {
        wait();
        try {
            thread_ = std::jthread(std::move(body));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    /// Asks the thread to stop and waits until it has. The destructor does the same.
    void wait() { thread_ = {}; }

    bool started() const { return thread_.joinable(); }

    /// Sleeps, but no longer than until a stop is requested. False when the thread should end.
    static bool sleep(const std::stop_token& stop, std::chrono::microseconds time) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        std::condition_variable_any().wait_for(lock, stop, time, [] { return false; });
        return !stop.stop_requested();
    }

private:
    std::jthread thread_;
};

/// Keeps the calling thread from being cancelled while it lives. A cancellation that comes meanwhile takes
/// effect at the thread's first cancellation point afterwards, or at once on a thread that may be cancelled
/// anywhere, as JACK's process threads may. For work whose memory or locks others go on using.
class CancelHold {
public:
    CancelHold() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &state_); }
    CancelHold(const CancelHold&) = delete;
    /// The thread may unwind from here.
    ~CancelHold() noexcept(false) { pthread_setcancelstate(state_, nullptr); }

private:
    int state_ = PTHREAD_CANCEL_ENABLE;
};

/// What recursive work needs of the stack: a base at any depth, and as much again for each level of nesting,
/// to a deepest level.
struct StackNeed {
    size_t base_bytes = 0;
    size_t level_bytes = 0;
    int most_levels = 0;

    size_t bytes(int levels) const { return base_bytes + static_cast<size_t>(levels) * level_bytes; }
    /// The levels that this much stack holds, to the deepest; -1 when it holds not even the base.
    int levels_in(size_t room) const;
};

/// Runs recursive work, such as a compile of a text, for callers on any stack. The work is told how deep it
/// may go. It runs on the caller's own stack when the part of it that is mapped below the caller holds the
/// deepest level that this work reaches, and otherwise on a thread of the runner's own whose stack holds the
/// deepest level of any work. Work that finds its input deeper than it was told stops before it has done
/// anything that shows, and runs again on that thread. The thread is made on first need and kept until the
/// runner releases it or goes. It blocks all signals, and each caller's work runs there at the caller's
/// scheduling and nice value, on the caller's processors and in its floating-point environment, with the
/// caller's error reporting place, as if the caller had done it. Callers cannot be cancelled while their work
/// runs, as the work reads their memory.
class DeepStack {
public:
    /// Work that may nest `levels` deep. False, with nothing done that shows, when its input nests deeper.
    using Work = std::function<bool(int levels)>;

    explicit DeepStack(StackNeed need);
    DeepStack(const DeepStack&) = delete;
    ~DeepStack();

    /// Runs `work`, which must not throw, and waits for it. `deepest` tells how deep the work nests at most;
    /// it is asked only when the caller's stack is not known to hold the deepest level of any work. When the
    /// work needs the runner's thread and the system gives none, nothing is done, and the result tells why.
    std::error_code run(const Work& work, const std::function<int()>& deepest);

    /// Ends the runner's thread: at once when it is idle, or else as soon as the work that it does is done.
    /// A later caller that needs it makes it anew. It may wait for the thread to end, and frees memory, so it
    /// is not for a signal handler.
    void release();

    struct Job;

private:
    struct Worker;

    std::error_code run_on_own_thread(const Work& work);
    std::error_code start();
    void stop();
    bool follow_caller();
    static void* serve(void* worker);

    const StackNeed need_;
    /// One caller's work at a time, and the thread's start and end.
    std::mutex turn_;
    std::unique_ptr<Worker> worker_;
    std::atomic<bool> release_asked_ = false;
};

/// For work that a `DeepStack` runs: does `step`, which must not throw, on the thread that waits for the
/// work, and returns its result. That is for what belongs to the waiting thread, such as a lock that it
/// releases later. Anywhere else `step` is simply done.
bool on_waiting_thread(const std::function<bool()>& step);

}  // namespace murvo
