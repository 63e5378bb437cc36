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
#include "support/captured_output.h"
#include "support/forking.h"
#include "support/process_state.h"
#include "support/stack_thread.h"

namespace murvo::test {
namespace {

/// A caller's share of its stack, and the runner's thread's stack, which holds about 1300 levels of
/// `descend`.
constexpr size_t kShare = 32 << 10;
constexpr size_t kThreadBytes = 4 << 20;
constexpr size_t kSmall = 64 << 10;
constexpr size_t kRoomy = 8 << 20;

void on_thread(size_t stack_bytes, const std::function<void()>& body, int policy = SCHED_OTHER,
               int priority = 0) {
    ASSERT_TRUE(on_stack_of(stack_bytes, body, policy, priority));
}

std::error_code run(DeepStack& runner, const DeepStack::Work& work) {
    return runner.run(work);
}

int descend(int levels);

/// Work that does `body` where the runner's thread does it: its first levels take more than a caller's share.
DeepStack::Work deep(std::function<void()> body) {
    return [body = std::move(body)] {
        descend(20);
        body();
    };
}

/// The lowest frame of `descend` on this thread.
thread_local const char* t_lowest = nullptr;

/// Recurses `levels` deep, with frames of nearly 3 KB, and asks for room at each level.
[[gnu::noinline]] int descend(int levels) {
    check_stack();
    volatile char frame[(3 << 10) - 256];
    frame[0] = static_cast<char>(levels);
    t_lowest = std::min(t_lowest, static_cast<const char*>(__builtin_frame_address(0)));
    return levels == 0 ? frame[0] : descend(levels - 1) + frame[0];
}

/// Work that nests `levels` deep, and notes the threads that tried it.
struct Nesting {
    explicit Nesting(int levels) : levels(levels) {}

    int levels;
    std::vector<pid_t> tries;

    DeepStack::Work work() {
        return [this] {
            tries.push_back(gettid());
            print_err("tried\n");
            descend(levels);
        };
    }
};

TEST(DeepStack, WorkStaysInTheCallersShareAndGoesToTheThreadOnlyPastIt) {
    DeepStack runner(kShare, kThreadBytes);
    // The share is the same for a roomy caller and a small one.
    for (const size_t caller : {kRoomy, kSmall}) {
        on_thread(caller, [&] {
            const auto* here = static_cast<const char*>(__builtin_frame_address(0));
            t_lowest = here;
            // The C library may give the thread a stack that it kept from an earlier one, up to four times as
            // large as asked for, so the deepest work is deeper than that.
            Nesting shallow{5}, deep{1000}, deeper{24000};
            {
                const CapturedOutput output;
                EXPECT_FALSE(run(runner, shallow.work()));
                EXPECT_FALSE(run(runner, deep.work()));
                // What the work wrote before it was cut short is not written again.
                EXPECT_EQ(output.text(), "tried\ntried\n");
            }
            EXPECT_THAT(shallow.tries, testing::ElementsAre(gettid()));
            ASSERT_EQ(deep.tries.size(), 2u);
            EXPECT_EQ(deep.tries[0], gettid());
            EXPECT_NE(deep.tries[1], gettid());
            // It went no further than one level past its share.
            EXPECT_GE(t_lowest, here - kShare - (4 << 10));
            // Work that the thread's stack cannot hold is refused.
            EXPECT_EQ(run(runner, deeper.work()), std::errc::value_too_large);
            EXPECT_EQ(deeper.tries.size(), 2u);
        });
    }
}

TEST(DeepStack, SmallStacksShareOneThreadThatTheirWorkFindsDeep) {
    DeepStack runner(kShare, kThreadBytes);
    std::set<pid_t> workers;
    for (int caller = 0; caller < 3; ++caller) {
        on_thread(kSmall, [&] {
            for (int call = 0; call < 20; ++call) {
                Nesting deepest{1000};
                EXPECT_FALSE(run(runner, deepest.work()));
                ASSERT_EQ(deepest.tries.size(), 2u);
                workers.insert(deepest.tries[1]);
                EXPECT_EQ(workers.count(gettid()), 0u);
            }
        });
    }
    EXPECT_EQ(workers.size(), 1u);
}

#if !MURVO_ADDRESS_SANITIZER
// The address sanitizer maps memory of its own as it goes, which a limit this tight refuses.
TEST(DeepStack, AStackThatCannotGrowIsNeverOverrun) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    // The main thread's stack grows on demand, and there only as far as the address space allows.
    const auto deep_work_under_a_tight_limit = [] {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mapped_bytes() + (64 << 10);
        setrlimit(RLIMIT_AS, &limit);
        DeepStack runner(kShare, kThreadBytes);
        Nesting deepest{1000};
        // Either it ran on a thread of its own or it was refused; it never overflows.
        const std::error_code refused = run(runner, deepest.work());
        std::exit(refused || deepest.tries.size() == 2 ? 0 : 1);
    };
    EXPECT_EXIT(deep_work_under_a_tight_limit(), testing::ExitedWithCode(0), "");
}
#endif

TEST(DeepStack, StepsAreDoneOnTheCallersThreadAndTheirFailuresReachTheWork) {
    DeepStack runner(kShare, kThreadBytes);
    on_thread(kSmall, [&] {
        const pid_t caller = gettid();
        pid_t asked_on = 0;
        bool answer = false, failed = false;
        EM_error2(0, "before");
        ASSERT_FALSE(run(runner, deep([&] {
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

    DeepStack runner(kShare, kThreadBytes);
    std::vector<std::pair<int, int>> seen;
    const auto note = [&] { EXPECT_FALSE(run(runner, deep([&] { seen.push_back(scheduling()); }))); };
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
    DeepStack runner(kShare, kThreadBytes);
    std::vector<Surroundings> seen;
    const auto note = [&] { EXPECT_FALSE(run(runner, deep([&] { seen.push_back(Surroundings::here()); }))); };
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
        DeepStack runner(kShare, kThreadBytes);
        std::vector<int> callers, seen;
        const auto at_nice = [&](int caller) {
            on_thread(kSmall, [&] {
                // A run under `nice` may leave less than 10 above it.
                setpriority(PRIO_PROCESS, 0, caller);
                callers.push_back(getpriority(PRIO_PROCESS, 0));
                EXPECT_FALSE(run(runner, deep([&] { seen.push_back(getpriority(PRIO_PROCESS, 0)); })));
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
    DeepStack runner(kShare, kThreadBytes);
    const auto deep_work = [&] { EXPECT_FALSE(run(runner, Nesting{1000}.work())); };
    on_thread(kSmall, deep_work);
    EXPECT_EQ(threads_of_process(), before + 1);
    runner.release();
    EXPECT_EQ(threads_of_process(), before);
    on_thread(kSmall, deep_work);
    EXPECT_EQ(threads_of_process(), before + 1);

    // Asked for while work runs, the release comes once the work is done.
    std::atomic<bool> working = false, release_asked = false;
    std::jthread asker([&] {
        while (!working) std::this_thread::yield();
        runner.release();
        release_asked = true;
    });
    on_thread(kSmall, [&] {
        EXPECT_FALSE(run(runner, deep([&] {
                             working = true;
                             while (!release_asked) std::this_thread::yield();
                         })));
    });
    EXPECT_EQ(threads_of_process(), before);
}

TEST(DeepStack, AProcessMadeByForkHasItsOwnThread) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    DeepStack runner(kShare, kThreadBytes);
    on_thread(kSmall, [&] { EXPECT_FALSE(run(runner, deep([] {}))); });
    const auto works_in_the_copy = [&] {
        // A copy that waited for its parent's thread would wait for ever.
        alarm(10);
        bool ran = false;
        on_thread(kSmall, [&] { (void)run(runner, deep([&] { ran = true; })); });
        _exit(ran ? 0 : 1);
    };
    EXPECT_EXIT(works_in_the_copy(), testing::ExitedWithCode(0), "");
    on_thread(kSmall, [&] { EXPECT_FALSE(run(runner, deep([] {}))); });
}

#if !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
TEST(DeepStack, ACallerWithoutRoomIsToldWhyWhenNoThreadCanBeHad) {
    const auto refused_without_a_thread = [] {
        // Larger than the C library keeps for reuse, so the thread's stack must be mapped anew.
        DeepStack runner(kShare, 64 << 20);
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mapped_bytes() + (16 << 20);
        setrlimit(RLIMIT_AS, &limit);
        Nesting deepest{1000};
        std::error_code refused;
        on_thread(kSmall, [&] { refused = run(runner, deepest.work()); });
        std::exit(refused == std::errc::resource_unavailable_try_again && deepest.tries.size() == 1 ? 0 : 1);
    };
    EXPECT_EXIT(refused_without_a_thread(), testing::ExitedWithCode(0), "");
}
#endif

TEST(DeepStack, ACallerCancelledDuringTheWorkEndsOnlyAfterIt) {
    DeepStack runner(kShare, kThreadBytes);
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
                (void)run(runner, deep([&] {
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
