// The engine's thread and mutex.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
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

/// Runs `work`, which must not throw, on a thread of its own whose stack holds `stack_bytes`, and waits for
/// it. The caller's error reporting place goes with the work and comes back, as if the caller had done it.
/// False, with nothing done, when the system has no such thread to give.
bool run_on_own_stack(size_t stack_bytes, const std::function<void()>& work);

/// For work that `run_on_own_stack` runs: does `step`, which must not throw, on the thread that waits for the
/// work, and returns its result. That is for what belongs to the waiting thread, such as a lock that it
/// releases later. Anywhere else `step` is simply done.
bool on_waiting_thread(const std::function<bool()>& step);

}  // namespace murvo
