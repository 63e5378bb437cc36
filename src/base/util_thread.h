// The engine's thread and mutex.
#pragma once

#include <pthread.h>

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

/// Runs work that needs a deep stack, such as recursion over a text's nesting, on any thread. The work runs
/// on the caller's own stack when that has room; otherwise on a thread of the runner's own whose stack holds
/// that much, made on first need and kept until the runner goes, at the caller's priority. There the
/// caller's error reporting place goes with the work and comes back, as if the caller had done it. Callers
/// cannot be cancelled while their work runs, as the work reads their memory.
class DeepStack {
public:
    explicit DeepStack(size_t stack_bytes);
    DeepStack(const DeepStack&) = delete;
    ~DeepStack();

    /// Runs `work`, which must not throw, and waits for it. False, with nothing done, when the caller's stack
    /// is too small and no thread can be had.
    bool run(const std::function<void()>& work);

    struct Job;

private:
    struct Worker;

    bool start();
    void follow_priority();
    static void* serve(void* worker);

    const size_t stack_bytes_;
    /// One caller's work at a time.
    std::mutex turn_;
    std::unique_ptr<Worker> worker_;
};

/// For work that a `DeepStack` runs: does `step`, which must not throw, on the thread that waits for the
/// work, and returns its result. That is for what belongs to the waiting thread, such as a lock that it
/// releases later. Anywhere else `step` is simply done.
bool on_waiting_thread(const std::function<bool()>& step);

}  // namespace murvo
