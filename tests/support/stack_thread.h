// A thread with as much stack as a test asks for, as a host's thread may have.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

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

}  // namespace murvo::test
