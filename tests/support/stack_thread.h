// A thread with as much stack as a test asks for, as a host's thread may have.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <cstddef>
#include <functional>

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
    void run(const std::function<void()>& body) {
        static thread_local const std::function<void()>* t_body;
        t_body = &body;
        ucontext_t caller, fiber;
        getcontext(&fiber);
        fiber.uc_stack = {.ss_sp = memory_, .ss_flags = 0, .ss_size = bytes_};
        fiber.uc_link = &caller;
        makecontext(
            &fiber, [] { (*t_body)(); }, 0);
        swapcontext(&caller, &fiber);
    }

private:
    size_t bytes_;
    void* memory_;
};

}  // namespace murvo::test
