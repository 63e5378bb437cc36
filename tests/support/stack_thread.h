// A thread with as much stack as a test asks for, as a host's thread may have.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstddef>
#include <functional>
#include <span>

#include "base/sanitizers.h"

#if MURVO_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace murvo::test {

/// The C library keeps a thread's static thread-local storage at the top of a stack that it is given, and the
/// thread sanitizer's state for each thread is there, nearly 1 MB of it.
#if defined(__SANITIZE_THREAD__)
inline constexpr size_t kStackTakenByTheLibrary = 1 << 20;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr size_t kStackTakenByTheLibrary = 1 << 20;
#else
inline constexpr size_t kStackTakenByTheLibrary = 0;
#endif
#else
inline constexpr size_t kStackTakenByTheLibrary = 0;
#endif

/// The least stack that a host's thread or fiber may give a call into the engine. The frames of a build that
/// is not optimised, or is sanitized, are larger, and so is the share of a caller's stack that a compile
/// takes.
#if defined(__OPTIMIZE__) && !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
inline constexpr size_t kSmallestHostStack = 64 << 10;
#else
inline constexpr size_t kSmallestHostStack = 1 << 20;
#endif

/// Runs `body` on `stack` from the calling thread, as a fiber, and returns when it has ended. The address
/// sanitizer is told of each switch, as a host that runs fibers under it tells it, so that it knows which
/// stack an exception unwinds.
inline void on_fiber(std::span<char> stack, const std::function<void()>& body) {
    static thread_local const std::function<void()>* t_body;
    t_body = &body;
    ucontext_t caller, fiber;
    getcontext(&fiber);
    fiber.uc_stack = {.ss_sp = stack.data(), .ss_flags = 0, .ss_size = stack.size()};
    fiber.uc_link = &caller;
    makecontext(
        &fiber,
        [] {
#if MURVO_ADDRESS_SANITIZER
            const void* caller_bottom = nullptr;
            size_t caller_size = 0;
            __sanitizer_finish_switch_fiber(nullptr, &caller_bottom, &caller_size);
            (*t_body)();
            __sanitizer_start_switch_fiber(nullptr, caller_bottom, caller_size);
#else
            (*t_body)();
#endif
        },
        0);
#if MURVO_ADDRESS_SANITIZER
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, stack.data(), stack.size());
    swapcontext(&caller, &fiber);
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#else
    swapcontext(&caller, &fiber);
#endif
}

/// Runs `body` in a handler of a signal that the calling thread raises, on `stack` as its alternate stack.
inline void on_signal_stack(std::span<char> stack, const std::function<void()>& body) {
    static const std::function<void()>* s_body;
    s_body = &body;
    const stack_t alternate{.ss_sp = stack.data(), .ss_flags = 0, .ss_size = stack.size()};
    stack_t outer{};
    sigaltstack(&alternate, &outer);
    struct sigaction action {
    }, before{};
    action.sa_handler = [](int) { (*s_body)(); };
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR2, &action, &before);
    raise(SIGUSR2);
    sigaction(SIGUSR2, &before, nullptr);
    sigaltstack(&outer, nullptr);
}

/// Runs `body` on a new thread whose stack holds `stack_bytes`, at that scheduling, and waits for it. The
/// stack is mapped here, as the C library would give a larger one that it keeps from an earlier thread. False
/// when no thread could be started.
inline bool on_stack_of(size_t stack_bytes, const std::function<void()>& body, int policy = SCHED_OTHER,
                        int priority = 0) {
    const size_t mapped = stack_bytes + kStackTakenByTheLibrary;
    void* stack =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return false;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack, mapped);
    sched_param param{};
    param.sched_priority = priority;
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, policy);
    pthread_attr_setschedparam(&attributes, &param);
    pthread_t thread;
    const auto run = [](void* function) -> void* {
        return (*static_cast<const std::function<void()>*>(function))(), nullptr;
    };
    const bool started =
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)) == 0;
    if (started) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    munmap(stack, mapped);
    return started;
}

/// The stack of a fiber, as a host that runs its work on fibers maps it: before the thread that runs the
/// fiber, so that it lies above that thread's own stack.
class FiberStack {
public:
    explicit FiberStack(size_t bytes)
        : bytes_(bytes),
          memory_(
              mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0)) {}
    FiberStack(const FiberStack&) = delete;
    ~FiberStack() {
        if (mapped()) munmap(memory_, bytes_);
    }

    bool mapped() const { return memory_ != MAP_FAILED; }

    /// Runs `body` on this stack from the calling thread, and returns when it has ended.
    void run(const std::function<void()>& body) { on_fiber({static_cast<char*>(memory_), bytes_}, body); }

private:
    size_t bytes_;
    void* memory_;
};

}  // namespace murvo::test
