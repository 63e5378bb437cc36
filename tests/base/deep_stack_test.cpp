// Work that needs a deep stack, run for callers of any stack.

#include <gmock/gmock.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "base/murvo_errmsg.h"
#include "base/sanitizers.h"
#include "base/util_thread.h"
#include "support/forking.h"
#include "support/process_state.h"
#include "support/stack_thread.h"

namespace murvo::test {
namespace {

/// Each level of `descend` takes under 3 KB; the thread's stack holds 4 MB in all.
constexpr StackNeed kNeed{.base_bytes = 1 << 20, .level_bytes = 3 << 10, .most_levels = 1000};
constexpr size_t kSmall = 64 << 10;
constexpr size_t kRoomy = 8 << 20;

void on_thread(size_t stack_bytes, const std::function<void()>& body, int policy = SCHED_OTHER,
               int priority = 0) {
    ASSERT_TRUE(on_stack_of(stack_bytes, body, policy, priority));
}

/// Work, and the levels that it nests at most.
struct Task {
    DeepStack::Work work;
    int deepest = 0;
};

std::error_code run(DeepStack& runner, const Task& task) {
    return runner.run(task.work, [&] { return task.deepest; });
}

/// Work that fits at any depth.
Task whole(std::function<void()> body) {
    return {[body = std::move(body)](int) { return body(), true; }};
}

/// Recurses `levels` deep, with frames nearly as large as a level may be: a stack with less room than the
/// runner promised overflows.
[[gnu::noinline]] int descend(int levels) {
    volatile char frame[(3 << 10) - 256];
    frame[0] = static_cast<char>(levels);
    return levels == 0 ? frame[0] : descend(levels - 1) + frame[0];
}

/// Work that nests `levels` deep, and notes the threads and depths that it was given.
struct Nesting {
    explicit Nesting(int levels) : levels(levels) {}

    int levels;
    std::vector<std::pair<pid_t, int>> tries;

    /// Tells the runner that it nests `deepest` levels, which may be fewer than it does.
    Task work(int deepest = -1) {
        const auto nest = [this](int allowed) {
            tries.emplace_back(gettid(), allowed);
            if (allowed < levels) return false;
            descend(levels);
            return true;
        };
        return {nest, deepest < 0 ? levels : deepest};
    }
};

TEST(DeepStack, WorkRunsOnTheCallersStackWhereItsDeepestLevelFitsAndElsewhereDeeper) {
    DeepStack runner(kNeed);
    on_thread(kRoomy, [&] {
        // The deepest level of any work fits, so the work's own depth is never asked.
        Nesting deepest{1000};
        int asked = 0;
        EXPECT_FALSE(runner.run(deepest.work().work, [&] { return ++asked, 1000; }));
        EXPECT_EQ(asked, 0);
        EXPECT_THAT(deepest.tries, testing::ElementsAre(std::pair(gettid(), 1000)));
    });
    // 2 MB hold the base and about 340 levels more, less what is above the caller's frame.
    on_thread(2 << 20, [&] {
        pthread_attr_t attributes;
        pthread_getattr_np(pthread_self(), &attributes);
        void* lowest = nullptr;
        size_t size = 0;
        pthread_attr_getstack(&attributes, &lowest, &size);
        pthread_attr_destroy(&attributes);
        const int room =
            static_cast<const char*>(__builtin_frame_address(0)) - static_cast<const char*>(lowest);
        const int levels = (room - static_cast<int>(kNeed.base_bytes)) / static_cast<int>(kNeed.level_bytes);
        Nesting shallow{levels - 40}, deep{levels + 4}, understated{levels + 4};
        EXPECT_FALSE(run(runner, shallow.work()));
        EXPECT_FALSE(run(runner, deep.work()));
        EXPECT_FALSE(run(runner, understated.work(10)));
        // As deep as the stack holds.
        ASSERT_EQ(shallow.tries.size(), 1u);
        EXPECT_EQ(shallow.tries[0].first, gettid());
        EXPECT_THAT(shallow.tries[0].second, testing::AllOf(testing::Gt(levels - 4), testing::Le(levels)));
        ASSERT_EQ(deep.tries.size(), 1u);
        EXPECT_NE(deep.tries[0].first, gettid());
        EXPECT_EQ(deep.tries[0].second, 1000);
        // Work that nests deeper than it said stops, and goes to the runner's thread.
        EXPECT_THAT(understated.tries, testing::ElementsAre(shallow.tries[0], deep.tries[0]));
    });
}

TEST(DeepStack, SmallStacksShareOneThreadThatTheirWorkFindsDeep) {
    DeepStack runner(kNeed);
    std::set<pid_t> workers;
    for (int caller = 0; caller < 3; ++caller) {
        on_thread(kSmall, [&] {
            for (int call = 0; call < 20; ++call) {
                Nesting deepest{1000};
                EXPECT_FALSE(run(runner, deepest.work()));
                ASSERT_EQ(deepest.tries.size(), 1u);
                workers.insert(deepest.tries[0].first);
                EXPECT_EQ(workers.count(gettid()), 0u);
            }
        });
    }
    EXPECT_EQ(workers.size(), 1u);
}

TEST(DeepStack, AFiberIsGivenNoRoomOfTheThreadsStack) {
    // Mapped before the thread, so that it lies above the thread's stack, where a frame would seem to have
    // all of that stack below it.
    for (const size_t fiber_bytes : {size_t{256} << 10, size_t{64} << 10}) {
        FiberStack fiber(fiber_bytes);
        ASSERT_TRUE(fiber.mapped());
        DeepStack runner(kNeed);
        on_thread(kRoomy, [&] {
            // The thread's own stack is known by the time that the fiber runs.
            EXPECT_FALSE(run(runner, whole([] {})));
            Nesting deepest{1000};
            std::error_code result;
            fiber.run([&] { result = run(runner, deepest.work()); });
            EXPECT_FALSE(result);
            ASSERT_EQ(deepest.tries.size(), 1u);
            EXPECT_NE(deepest.tries[0].first, gettid());
        });
    }
}

TEST(DeepStack, TheMainThreadsStackCountsOnlyAsFarAsItHasGrown) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    // It grows on demand up to its limit, and the runner never makes it grow.
    const auto in_place_only_once_grown = [] {
        DeepStack runner(kNeed);
        Nesting before{1000}, after{1000};
        const bool ran = !run(runner, before.work());
        // The work of 1000 levels takes about 3 MB of the 4 MB that it asks for.
        descend(1500);
        const bool ran_again = !run(runner, after.work());
        std::exit(ran && ran_again && before.tries.size() == 1 && before.tries[0].first != gettid() &&
                          after.tries == std::vector{std::pair(gettid(), 1000)}
                      ? 0
                      : 1);
    };
    EXPECT_EXIT(in_place_only_once_grown(), testing::ExitedWithCode(0), "");
}

#if !MURVO_ADDRESS_SANITIZER
// The address sanitizer maps memory of its own as it goes, which a limit this tight refuses.
TEST(DeepStack, AStackThatCannotGrowIsNoRoom) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    // The main thread's stack grows on demand, and there only as far as the address space allows.
    const auto deep_work_under_a_tight_limit = [] {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mapped_bytes() + (64 << 10);
        setrlimit(RLIMIT_AS, &limit);
        DeepStack runner(kNeed);
        Nesting deepest{1000};
        // Either it ran on a thread of its own or it was refused; it never overflows.
        const std::error_code refused = run(runner, deepest.work());
        std::exit(refused || deepest.tries.back().second == 1000 ? 0 : 1);
    };
    EXPECT_EXIT(deep_work_under_a_tight_limit(), testing::ExitedWithCode(0), "");
}
#endif

TEST(DeepStack, StepsAreDoneOnTheCallersThreadAndTheirFailuresReachTheWork) {
    DeepStack runner(kNeed);
    on_thread(kSmall, [&] {
        const pid_t caller = gettid();
        pid_t asked_on = 0;
        bool answer = false, failed = false;
        EM_error2(0, "before");
        ASSERT_FALSE(run(runner, whole([&] {
                             answer = on_waiting_thread([&] { return asked_on = gettid(), true; });
                             try {
                                 on_waiting_thread([]() -> bool { throw std::bad_alloc(); });
                             } catch (const std::bad_alloc&) {
                                 failed = true;
                             }
                             EXPECT_STREQ(EM_lasterror(), "[murvo]: before");
                             EM_error2(0, "from the work");
                         })));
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
        kSmall, [&] { allowed = scheduling().first == SCHED_FIFO; }, SCHED_FIFO, 10);
    if (!allowed) GTEST_SKIP() << "real-time scheduling is not allowed here";

    DeepStack runner(kNeed);
    std::vector<std::pair<int, int>> seen;
    const auto note = [&] { EXPECT_FALSE(run(runner, whole([&] { seen.push_back(scheduling()); }))); };
    on_thread(kSmall, note, SCHED_FIFO, 10);
    on_thread(kSmall, note);
    on_thread(kSmall, note, SCHED_FIFO, 20);
    EXPECT_THAT(seen, testing::ElementsAre(std::pair(SCHED_FIFO, 10), std::pair(SCHED_OTHER, 0),
                                           std::pair(SCHED_FIFO, 20)));
}

/// What of its caller a thread can be seen to hold.
struct Surroundings {
    std::vector<int> processors;
    bool blocks_signals = false;
    int rounding = 0;
    int nice = 0;

    static Surroundings here() {
        Surroundings seen;
        cpu_set_t set;
        sched_getaffinity(0, sizeof(set), &set);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &set)) seen.processors.push_back(cpu);
        }
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        seen.blocks_signals = sigismember(&blocked, SIGINT) && sigismember(&blocked, SIGTERM) &&
                              sigismember(&blocked, SIGPIPE) && sigismember(&blocked, SIGUSR1);
        seen.rounding = fegetround();
        seen.nice = getpriority(PRIO_PROCESS, 0);
        return seen;
    }
};

TEST(DeepStack, NoCallersProcessorsMaskOrFloatingPointOutlivesItsWork) {
    const Surroundings process = Surroundings::here();
    if (process.processors.size() < 2) GTEST_SKIP() << "one processor only";
    DeepStack runner(kNeed);
    std::vector<Surroundings> seen;
    const auto note = [&] {
        EXPECT_FALSE(run(runner, whole([&] { seen.push_back(Surroundings::here()); })));
    };
    // The first caller, which the thread is made for, is pinned, masks nothing, rounds upwards and is nicer.
    on_thread(kSmall, [&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(process.processors.back(), &one);
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
        fesetround(FE_UPWARD);
        setpriority(PRIO_PROCESS, 0, process.nice + 5);
        note();
    });
    on_thread(kSmall, note);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_THAT(seen[0].processors, testing::ElementsAre(process.processors.back()));
    EXPECT_EQ(seen[1].processors, process.processors);
    EXPECT_TRUE(seen[0].blocks_signals);
    EXPECT_TRUE(seen[1].blocks_signals);
    EXPECT_EQ(seen[0].rounding, FE_UPWARD);
    EXPECT_EQ(seen[1].rounding, FE_TONEAREST);
    EXPECT_EQ(seen[0].nice, process.nice + 5);
    EXPECT_EQ(seen[1].nice, process.nice);
}

TEST(DeepStack, EachCallerNiceOrNotHasItsWorkRunAtItsOwnNiceWithoutTheRightToLowerIt) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    const auto as_nobody = [] {
        // A superuser may make a thread less nice, and nobody may not.
        if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(2);
        const int nice = getpriority(PRIO_PROCESS, 0);
        DeepStack runner(kNeed);
        std::vector<int> callers, seen;
        const auto at_nice = [&](int caller) {
            on_thread(kSmall, [&] {
                // A run under `nice` may leave less than 10 above it.
                setpriority(PRIO_PROCESS, 0, caller);
                callers.push_back(getpriority(PRIO_PROCESS, 0));
                EXPECT_FALSE(run(runner, whole([&] { seen.push_back(getpriority(PRIO_PROCESS, 0)); })));
            });
        };
        for (const int caller : {nice + 10, nice, nice + 5, nice + 10, nice}) at_nice(caller);
        std::_Exit(callers.front() != nice && seen == callers ? 0 : 1);
    };
    EXPECT_EXIT(as_nobody(), testing::ExitedWithCode(0), "");
}

TEST(DeepStack, AReleasedThreadEndsAndIsMadeAnewWhenNeeded) {
    // The thread sanitizer starts a thread of its own with the first that the process makes.
    on_thread(kSmall, [] {});
    const size_t before = threads_of_process();
    DeepStack runner(kNeed);
    const auto deep = [&] { EXPECT_FALSE(run(runner, Nesting{1000}.work())); };
    on_thread(kSmall, deep);
    EXPECT_EQ(threads_of_process(), before + 1);
    runner.release();
    EXPECT_EQ(threads_of_process(), before);
    on_thread(kSmall, deep);
    EXPECT_EQ(threads_of_process(), before + 1);

    // Asked for while work runs, the release comes once the work is done.
    std::atomic<bool> working = false, release_asked = false;
    std::jthread asker([&] {
        while (!working) std::this_thread::yield();
        runner.release();
        release_asked = true;
    });
    on_thread(kSmall, [&] {
        EXPECT_FALSE(run(runner, whole([&] {
                             working = true;
                             while (!release_asked) std::this_thread::yield();
                         })));
    });
    EXPECT_EQ(threads_of_process(), before);
}

TEST(DeepStack, AProcessMadeByForkHasItsOwnThread) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    DeepStack runner(kNeed);
    on_thread(kSmall, [&] { EXPECT_FALSE(run(runner, whole([] {}))); });
    const auto works_in_the_copy = [&] {
        // A copy that waited for its parent's thread would wait for ever.
        alarm(10);
        bool ran = false;
        on_thread(kSmall, [&] { (void)run(runner, whole([&] { ran = true; })); });
        _exit(ran ? 0 : 1);
    };
    EXPECT_EXIT(works_in_the_copy(), testing::ExitedWithCode(0), "");
    on_thread(kSmall, [&] { EXPECT_FALSE(run(runner, whole([] {}))); });
}

#if !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
TEST(DeepStack, ACallerWithoutRoomIsToldWhyWhenNoThreadCanBeHad) {
    const auto refused_without_a_thread = [] {
        // Larger than the C library keeps for reuse, so the thread's stack must be mapped anew.
        DeepStack runner({.base_bytes = 64 << 20, .level_bytes = 0, .most_levels = 1});
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mapped_bytes() + (16 << 20);
        setrlimit(RLIMIT_AS, &limit);
        bool ran = false;
        std::error_code refused;
        on_thread(kSmall, [&] { refused = run(runner, whole([&] { ran = true; })); });
        std::exit(refused == std::errc::resource_unavailable_try_again && !ran ? 0 : 1);
    };
    EXPECT_EXIT(refused_without_a_thread(), testing::ExitedWithCode(0), "");
}
#endif

TEST(DeepStack, ACallerCancelledDuringTheWorkEndsOnlyAfterIt) {
    DeepStack runner(kNeed);
    // JACK's process threads may be cancelled anywhere: they end as soon as the work is done. Their unwinding
    // begins inside the runner, whose frames the address sanitizer would then find marked when the thread
    // ends.
    std::vector<std::pair<size_t, int>> cases = {{kRoomy, PTHREAD_CANCEL_DEFERRED},
                                                 {kSmall, PTHREAD_CANCEL_DEFERRED}};
#if !MURVO_ADDRESS_SANITIZER
    cases.insert(cases.end(), {{kRoomy, PTHREAD_CANCEL_ASYNCHRONOUS}, {kSmall, PTHREAD_CANCEL_ASYNCHRONOUS}});
#endif
    for (const auto& [stack_bytes, cancel_type] : cases) {
        struct Shared {
            DeepStack& runner;
            int cancel_type;
            std::atomic<bool> working = false, finished = false, returned = false;

            [[gnu::noinline]] void work() {
                pthread_setcanceltype(cancel_type, nullptr);
                (void)run(runner, whole([&] {
                              working = true;
                              // Cancellation points on the way, on whichever thread this is.
                              for (int i = 0; i < 50; ++i)
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              finished = true;
                          }));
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
