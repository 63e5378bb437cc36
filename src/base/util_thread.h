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

/// Thrown at a level of recursive work that a `DeepStack` runs when the stack that the work was given has no
/// room for one more.
struct OutOfStack {};

/// The lowest frame that recursive work on this thread may have; null where no `DeepStack` runs work.
constinit inline thread_local const char* t_stack_floor = nullptr;

/// For each level of recursive work: throws `OutOfStack` when this frame lies below the work's floor.
inline void check_stack() {
    if (static_cast<const char*>(__builtin_frame_address(0)) < t_stack_floor) throw OutOfStack{};
}

/// Runs recursive work, such as a compile of a text, for callers on any stack. The work calls `check_stack`
/// at each level. It runs first on the caller's own stack, with a fixed share of it below the caller's frame,
/// the same for every caller. Work that reaches the end of that share is cut short, with nothing of it shown:
/// what it wrote is held until it is done. It runs again on a thread of the runner's own, whose stack is its
/// limit. The thread is made on first need and kept until the runner releases it or goes. It blocks all
/// signals, and each caller's work runs there at the caller's scheduling and nice value, on the caller's
/// processors and in its floating-point environment, with the caller's error reporting place, as if the
/// caller had done it. Callers cannot be cancelled while their work runs, as the work reads their memory.
class DeepStack {
public:
    /// Work that must be done whole, or cut short by `OutOfStack` with nothing done that stays.
    using Work = std::function<void()>;

    /// `share_bytes` of a caller's stack below its frame are the work's there, and the thread has
    /// `thread_bytes` of stack.
    DeepStack(size_t share_bytes, size_t thread_bytes);
    DeepStack(const DeepStack&) = delete;
    ~DeepStack();

    /// Runs `work`, which throws nothing but `OutOfStack`, and waits for it. When the work needs the runner's
    /// thread and the system gives none, or it runs out of stack even there, nothing is done, and the result
    /// tells why: `std::errc::value_too_large` for the latter.
    std::error_code run(const Work& work);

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

    const size_t share_bytes_;
    const size_t thread_bytes_;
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
