// Work that needs a deep stack, run for callers of any stack.

#include <gmock/gmock.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "base/murvo_errmsg.h"
#include "base/util_thread.h"
#include "support/forking.h"

namespace murvo::test {
namespace {

constexpr size_t kDeep = 4 << 20;

/// Runs `body` on a thread with a stack of that size, at that scheduling, and waits for it.
void on_thread(size_t stack_bytes, const std::function<void()>& body, int policy = SCHED_OTHER,
               int priority = 0) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    sched_param param{};
    param.sched_priority = priority;
    pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
    pthread_attr_setschedpolicy(&attributes, policy);
    pthread_attr_setschedparam(&attributes, &param);
    pthread_t thread;
    const auto run = [](void* function) -> void* {
        return (*static_cast<decltype(&body)>(function))(), nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DeepStack, WorkRunsOnTheCallersStackWhenItHasRoom) {
    DeepStack runner(kDeep);
    on_thread(2 * kDeep, [&] {
        const pid_t caller = gettid();
        pid_t worker = 0;
        EXPECT_TRUE(runner.run([&] { worker = gettid(); }));
        EXPECT_EQ(worker, caller);
    });
}

TEST(DeepStack, SmallStacksShareOneThreadThatTheirWorkFindsDeep) {
    DeepStack runner(kDeep);
    std::set<pid_t> workers;
    for (int caller = 0; caller < 3; ++caller) {
        on_thread(64 << 10, [&] {
            for (int call = 0; call < 20; ++call) {
                EXPECT_TRUE(runner.run([&] {
                    workers.insert(gettid());
                    // A frame this large would overflow the caller's stack.
                    volatile char frame[1 << 20];
                    frame[0] = 1;
                    frame[sizeof(frame) - 1] = frame[0];
                }));
                EXPECT_EQ(workers.count(gettid()), 0u);
            }
        });
    }
    EXPECT_EQ(workers.size(), 1u);
}

TEST(DeepStack, StepsAreDoneOnTheCallersThreadAndTheirFailuresReachTheWork) {
    DeepStack runner(kDeep);
    on_thread(64 << 10, [&] {
        const pid_t caller = gettid();
        pid_t asked_on = 0;
        bool answer = false, failed = false;
        EM_error2(0, "before");
        ASSERT_TRUE(runner.run([&] {
            answer = on_waiting_thread([&] { return asked_on = gettid(), true; });
            try {
                on_waiting_thread([]() -> bool { throw std::bad_alloc(); });
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            EXPECT_STREQ(EM_lasterror(), "[murvo]: before");
            EM_error2(0, "from the work");
        }));
        EXPECT_EQ(asked_on, caller);
        EXPECT_TRUE(answer);
        EXPECT_TRUE(failed);
        // The work's error is the caller's, as if the caller had done the work.
        EXPECT_STREQ(EM_lasterror(), "[murvo]: from the work");
    });
}

TEST(DeepStack, TheThreadRunsAtEachCallersScheduling) {
    const auto scheduling = [] {
        int policy = -1;
        sched_param param{};
        pthread_getschedparam(pthread_self(), &policy, &param);
        return std::pair(policy, param.sched_priority);
    };
    bool allowed = false;
    on_thread(
        64 << 10, [&] { allowed = scheduling().first == SCHED_FIFO; }, SCHED_FIFO, 10);
    if (!allowed) GTEST_SKIP() << "real-time scheduling is not allowed here";

    DeepStack runner(kDeep);
    std::vector<std::pair<int, int>> seen;
    const auto note = [&] { EXPECT_TRUE(runner.run([&] { seen.push_back(scheduling()); })); };
    on_thread(64 << 10, note, SCHED_FIFO, 10);
    on_thread(64 << 10, note);
    on_thread(64 << 10, note, SCHED_FIFO, 20);
    EXPECT_THAT(seen, testing::ElementsAre(std::pair(SCHED_FIFO, 10), std::pair(SCHED_OTHER, 0),
                                           std::pair(SCHED_FIFO, 20)));
}

TEST(DeepStack, AProcessMadeByForkHasItsOwnThread) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    DeepStack runner(kDeep);
    on_thread(64 << 10, [&] { EXPECT_TRUE(runner.run([] {})); });
    const auto works_in_the_copy = [&] {
        // A copy that waited for its parent's thread would wait for ever.
        alarm(10);
        bool ran = false;
        on_thread(64 << 10, [&] { runner.run([&] { ran = true; }); });
        _exit(ran ? 0 : 1);
    };
    EXPECT_EXIT(works_in_the_copy(), testing::ExitedWithCode(0), "");
    on_thread(64 << 10, [&] { EXPECT_TRUE(runner.run([] {})); });
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(DeepStack, ACallerWithoutRoomIsRefusedWhenNoThreadCanBeHad) {
    // Larger than the C library keeps for reuse, so the thread's stack must be mapped anew.
    constexpr size_t kDeeper = 64 << 20;
    const auto refused_without_a_thread = [] {
        DeepStack runner(kDeeper);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        statm >> pages;
        limit.rlim_cur = pages * sysconf(_SC_PAGESIZE) + (16 << 20);
        setrlimit(RLIMIT_AS, &limit);
        bool ran = false, refused = false;
        on_thread(64 << 10, [&] { refused = !runner.run([&] { ran = true; }); });
        std::exit(refused && !ran ? 0 : 1);
    };
    EXPECT_EXIT(refused_without_a_thread(), testing::ExitedWithCode(0), "");
}
#endif

TEST(DeepStack, ACallerCancelledDuringTheWorkEndsOnlyAfterIt) {
    DeepStack runner(kDeep);
    // JACK's process threads may be cancelled anywhere: they end as soon as the work is done. Their unwinding
    // begins inside the runner, whose frames the address sanitizer would then find marked when the thread
    // ends.
    std::vector<std::pair<size_t, int>> cases = {{2 * kDeep, PTHREAD_CANCEL_DEFERRED},
                                                 {size_t{64} << 10, PTHREAD_CANCEL_DEFERRED}};
#if !defined(__SANITIZE_ADDRESS__)
    cases.insert(cases.end(),
                 {{2 * kDeep, PTHREAD_CANCEL_ASYNCHRONOUS}, {size_t{64} << 10, PTHREAD_CANCEL_ASYNCHRONOUS}});
#endif
    for (const auto& [stack_bytes, cancel_type] : cases) {
        struct Shared {
            DeepStack& runner;
            int cancel_type;
            std::atomic<bool> working = false, finished = false, returned = false;

            [[gnu::noinline]] void work() {
                pthread_setcanceltype(cancel_type, nullptr);
                runner.run([&] {
                    working = true;
                    // Cancellation points on the way, on whichever thread this is.
                    for (int i = 0; i < 50; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    finished = true;
                });
                returned = true;
            }
        } shared{runner, cancel_type};
        // The frame that the cancellation unwinds holds no variables, nor does anything inlined there: the
        // address sanitizer would find their marks on the stack when the thread ends.
        const auto body = [](void* data) -> void* {
            static_cast<Shared*>(data)->work();
            for (;;) pthread_testcancel();
        };
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, stack_bytes);
        pthread_t thread;
        ASSERT_EQ(pthread_create(&thread, &attributes, body, &shared), 0);
        pthread_attr_destroy(&attributes);
        while (!shared.working) std::this_thread::yield();
        pthread_cancel(thread);
        void* result = nullptr;
        pthread_join(thread, &result);
        EXPECT_TRUE(shared.finished) << stack_bytes;
        if (cancel_type == PTHREAD_CANCEL_DEFERRED) {
            EXPECT_EQ(result, PTHREAD_CANCELED) << stack_bytes;
            EXPECT_TRUE(shared.returned) << stack_bytes;
        } else {
            // It unwound from the end of the work: the C library gives no result then.
            EXPECT_FALSE(shared.returned) << stack_bytes;
        }
    }
}

}  // namespace
}  // namespace murvo::test
