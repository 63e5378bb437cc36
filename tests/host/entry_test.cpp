// The built library, driven through its entry functions.

#include <gmock/gmock.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <thread>

#include "base/sanitizers.h"
#include "frontend/murvo_absyn.h"
#include "support/child_process.h"
#include "support/engine.h"
#include "support/files.h"
#include "support/forking.h"
#include "support/nesting.h"
#include "support/process_state.h"
#include "support/stack_thread.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testing::UnorderedElementsAre;

std::vector<float> ramp(size_t frames) {
    std::vector<float> samples(2 * frames);
    std::iota(samples.begin(), samples.end(), 1);
    return samples;
}

/// One call of `pull_cb2`, of any length.
std::vector<float> pull(Engine& engine, std::vector<float> samples) {
    const auto pull_cb2 = engine.symbol<int(char*, int)>("pull_cb2");
    EXPECT_EQ(pull_cb2(reinterpret_cast<char*>(samples.data()), static_cast<int>(samples.size() / 2)), 0);
    return samples;
}

TEST(Entry, OnlyTheEntryFunctionsAreExported) {
    const auto listing =
        run_program({"nm", "-D", "--defined-only", "-j", built("murvo-dylibs/murvodylib.so")});
    EXPECT_THAT(split_lines(listing.output),
                UnorderedElementsAre("murvomain", "pull_cb2", "parse_score", "check_bang", "check_vals",
                                     "inlet_set", "all_detach"));
}

TEST(Entry, TheEngineStartsOnceAndOnlyWithSensibleNumbers) {
    Engine engine({.start = false});
    const auto murvomain = engine.symbol<int(int, int)>("murvomain");
    EXPECT_NE(murvomain(0, 44100), 0);
    EXPECT_NE(murvomain(64, -1), 0);
    EXPECT_FALSE(engine.run("1;"));
    EXPECT_THAT(pull(engine, ramp(64)), Each(0));
    EXPECT_EQ(engine.output(), "");

    EXPECT_EQ(murvomain(64, 48000), 0);
    EXPECT_NE(murvomain(32, 8000), 0);
    EXPECT_TRUE(engine.run("adc => dac; <<< now, second >>>; 1::day => now;"));
    EXPECT_THAT(pull(engine, ramp(64)), Each(0));
    EXPECT_EQ(engine.output(), "");
    EXPECT_EQ(pull(engine, ramp(64)), ramp(64));
    EXPECT_THAT(engine.lines(), ElementsAre("0.000000 48000.000000"));
}

TEST(Entry, CallsOfAnyLengthPassAudioWithoutDelayOrLoss) {
    Engine engine;
    ASSERT_TRUE(engine.run("adc => dac; repeat (50) 1::samp => now; 1::day => now;"));
    for (const size_t frames : {1, 63, 0, 65, 1000}) EXPECT_EQ(pull(engine, ramp(frames)), ramp(frames));
    engine.run("<<< now >>>;");
    engine.pull(1);
    EXPECT_THAT(engine.lines(), ElementsAre("1129.000000 :(time)"));
}

TEST(Entry, AHaltSilencesTheRestOfTheBlockAndRefusesLaterScripts) {
    Engine engine({.keep_alive = false});
    ASSERT_TRUE(engine.run("adc => dac; 74::samp => now;"));
    pull(engine, ramp(64));
    std::vector<float> ten_frames = ramp(10);
    ten_frames.resize(128);
    EXPECT_EQ(pull(engine, ramp(64)), ten_frames);

    // The graph is still pulled, and both cursors are at the start of a block again.
    EXPECT_EQ(pull(engine, ramp(64)), ramp(64));
    EXPECT_FALSE(engine.run("1;"));
    EXPECT_THAT(engine.output(), HasSubstr("the virtual machine has stopped"));
}

TEST(Entry, AScriptThatWillNotRunIsRefusedWithALine) {
    Engine engine;
    EXPECT_FALSE(engine.run("1 +;"));
    EXPECT_EQ(engine.symbol<int(const char*)>("parse_score")(nullptr), 1);
    int accepted = 0;
    while (accepted < 2000 && engine.run("1;")) ++accepted;
    EXPECT_GE(accepted, 1022);
    EXPECT_THAT(engine.lines(), ElementsAre(StartsWith("[max-msp]:line(1)"), HasSubstr("no text"),
                                            HasSubstr("too many commands are waiting")));
    engine.pull(64);
    EXPECT_TRUE(engine.run("1;"));
}

TEST(Entry, AScriptRefusedForAFullQueueLeavesNothingBehind) {
    Engine engine;
    for (int i = 0; i < 2000 && engine.run("1;"); ++i) continue;
    engine.captured().clear();
    const std::string text = "public class QQ { fun int f() { return 7; } } QQ q; <<< q.f() >>>;";
    EXPECT_FALSE(engine.run(text));
    engine.pull(64);
    EXPECT_TRUE(engine.run(text));
    engine.pull(64);
    EXPECT_THAT(engine.lines(), ElementsAre(HasSubstr("too many commands are waiting"), "7 :(int)"));
}

/// Calls every entry function with arguments that a host must not pass, and expects each call to give its
/// plain refusal and to change nothing.
void call_with_bad_arguments(Engine& engine) {
    const auto murvomain = engine.symbol<int(int, int)>("murvomain");
    const auto pull_cb2 = engine.symbol<int(char*, int)>("pull_cb2");
    const auto parse_score = engine.symbol<int(const char*)>("parse_score");
    const auto check_vals = engine.symbol<int(int*)>("check_vals");
    const auto inlet_set = engine.symbol<int(int, float, int)>("inlet_set");
    std::vector<float> block = ramp(64);
    char* const audio = reinterpret_cast<char*>(block.data());

    const struct {
        const char* call;
        std::function<int()> run;
        int result;
    } calls[] = {
        {"murvomain(0, 44100)", [&] { return murvomain(0, 44100); }, 1},
        {"murvomain(-1, 44100)", [&] { return murvomain(-1, 44100); }, 1},
        {"murvomain(INT_MIN, 44100)", [&] { return murvomain(INT32_MIN, 44100); }, 1},
        {"murvomain(INT_MAX, 44100)", [&] { return murvomain(INT32_MAX, 44100); }, 1},
        {"murvomain(64, 0)", [&] { return murvomain(64, 0); }, 1},
        {"murvomain(64, INT_MIN)", [&] { return murvomain(64, INT32_MIN); }, 1},
        {"pull_cb2(NULL, 64)", [&] { return pull_cb2(nullptr, 64); }, 0},
        {"pull_cb2(NULL, -1)", [&] { return pull_cb2(nullptr, -1); }, 0},
        {"pull_cb2(audio, 0)", [&] { return pull_cb2(audio, 0); }, 0},
        {"pull_cb2(audio, INT_MIN)", [&] { return pull_cb2(audio, INT32_MIN); }, 0},
        {"parse_score(NULL)", [&] { return parse_score(nullptr); }, 1},
        {"check_vals(NULL)", [&] { return check_vals(nullptr); }, 0},
        {"inlet_set(0, 1, 8)", [&] { return inlet_set(0, 1, 8); }, 0},
        {"inlet_set(INT_MIN, 1, 8)", [&] { return inlet_set(INT32_MIN, 1, 8); }, 0},
        {"inlet_set(21, 1, 30)", [&] { return inlet_set(21, 1, 30); }, 0},
        {"inlet_set(INT_MAX, 1, INT_MAX)", [&] { return inlet_set(INT32_MAX, 1, INT32_MAX); }, 0},
        {"inlet_set(1, 1, 0)", [&] { return inlet_set(1, 1, 0); }, 0},
        {"inlet_set(1, 1, INT_MIN)", [&] { return inlet_set(1, 1, INT32_MIN); }, 0},
    };
    for (const auto& [call, run, result] : calls) EXPECT_EQ(run(), result) << call;
    EXPECT_EQ(block, ramp(64));
}

TEST(Entry, BadArgumentsAreRefusedBeforeAndAfterTheStart) {
    Engine engine({.start = false});
    call_with_bad_arguments(engine);
    EXPECT_EQ(engine.symbol<int()>("check_bang")(), 0);
    EXPECT_EQ(engine.symbol<int(int, int)>("murvomain")(64, 44100), 0);

    // Now with a bang, two values and the last inlet's value waiting for the host.
    ASSERT_TRUE(
        engine.run("MaxMessage m; m.floatout(1.5); m.floatout(-2); MaxBang b; b.bangout(0); "
                   "MaxInlet i; 200::samp => now; <<< i.inletval(1), i.inletval(20) >>>;"));
    std::vector<float> block(2 * 64);
    const auto pull_cb2 = engine.symbol<int(char*, int)>("pull_cb2");
    for (int blocks = 0; blocks < 2; ++blocks) pull_cb2(reinterpret_cast<char*>(block.data()), 64);
    call_with_bad_arguments(engine);
    EXPECT_EQ(engine.symbol<int()>("check_bang")(), 1);
    int values[1000] = {};
    ASSERT_EQ(engine.symbol<int(int*)>("check_vals")(values), 2);
    EXPECT_THAT(std::span(values, 2), ElementsAre(std::bit_cast<int>(1.5f), std::bit_cast<int>(-2.0f)));
    engine.pull(256);
    EXPECT_THAT(engine.lines(), Contains("0.000000 0.000000"));
}

TEST(Entry, ScriptsAreCompiledOnBothThreadsWhileAudioRuns) {
    const TempFolder folder;
    write_file("added.mz", "class B { \"b\" => string s; } B b; MaxMessage m; m.floatout(1);");
    Engine engine;
    ASSERT_TRUE(engine.run("public class A { int n[4]; \"a\" => string s; fun int f() { return 1; } }"));
    constexpr size_t kScripts = 100;
    const std::jthread main_thread([&] {
        for (size_t i = 0; i < kScripts; ++i) {
            EXPECT_TRUE(engine.run("A a; MaxMessage m; m.floatout(a.f()); Machine.add(\"added.mz\");"));
            // A refused text frees its records while objects of the class that it extends come and go.
            EXPECT_FALSE(engine.run("class C extends A { fun int f() { return 2; } } C c[2]; nonsense;"));
        }
    });
    size_t values = 0;
    EXPECT_TRUE(wait_until([&] {
        engine.pull(256);
        values = 0;
        for (const auto& list : engine.lists()) values += list.size();
        return values == 2 * kScripts;
    }));
}

/// Starts `body` on a host thread with a stack of that size, or tells why it cannot.
pthread_t host_thread(size_t stack_bytes, void* (*body)(void*), void* data) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes + kStackTakenByTheLibrary);
    pthread_t thread{};
    EXPECT_EQ(pthread_create(&thread, &attributes, body, data), 0);
    pthread_attr_destroy(&attributes);
    return thread;
}

/// Runs `call` on a host thread with a stack of that size, which may be cancelled in that way, cancels the
/// thread while the call is busy, and tells whether the thread ended as it was told.
bool ends_when_cancelled_during(const std::function<void()>& call, size_t stack_bytes,
                                int cancel_type = PTHREAD_CANCEL_DEFERRED) {
    struct Host {
        const std::function<void()>& call;
        int cancel_type;
        std::atomic<bool> calling = false;
    } host{call, cancel_type};
    const auto body = [](void* data) -> void* {
        auto& host = *static_cast<Host*>(data);
        pthread_setcanceltype(host.cancel_type, nullptr);
        host.calling = true;
        host.call();
        for (;;) pthread_testcancel();
    };
    const pthread_t thread = host_thread(stack_bytes, body, &host);
    wait_until([&] { return host.calling.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_cancel(thread);
    void* result = nullptr;
    pthread_join(thread, &result);
    return result == PTHREAD_CANCELED;
}

constexpr size_t kSmallStack = kSmallestHostStack;

TEST(Entry, AHostThreadCancelledInACompileEndsAndTheEngineCompilesAgain) {
    const TempFolder folder;
    std::string long_text;
    for (int i = 0; i < 150'000; ++i)
        long_text += std::to_string(i) + " => int v" + std::to_string(i) + ";\n";
    write_file("long.mz", long_text);
    for (const size_t stack_bytes : {size_t{8} << 20, kSmallStack}) {
        SCOPED_TRACE(stack_bytes);
        Engine engine;
        const auto parse_score = engine.symbol<int(const char*)>("parse_score");
        EXPECT_TRUE(ends_when_cancelled_during([&] { parse_score(long_text.c_str()); }, stack_bytes));
        ASSERT_TRUE(engine.run("<<< \"after parse_score\" >>>;"));

        // Machine.add compiles on the thread that pulls the audio.
        ASSERT_TRUE(engine.run("Machine.add(\"long.mz\");"));
        const auto pull_cb2 = engine.symbol<int(char*, int)>("pull_cb2");
        std::vector<float> block(2 * 64);
        EXPECT_TRUE(ends_when_cancelled_during([&] { pull_cb2(reinterpret_cast<char*>(block.data()), 64); },
                                               stack_bytes));
        ASSERT_TRUE(engine.run("<<< \"after Machine.add\" >>>;"));
        engine.pull(64);
        EXPECT_TRUE(engine.printed("after parse_score"));
        EXPECT_TRUE(engine.printed("after Machine.add"));
    }
}

TEST(Entry, TheDeepestTextCompilesOnASmallStackThroughBothWays) {
    const TempFolder folder;
    const std::string deepest = "0 => int n; " + std::string(1000, '{') + "n++;" + std::string(1000, '}') +
                                " <<< \"deepest\", n >>>;";
    write_file("deepest.mz", deepest);
    Engine engine;
    struct Host {
        Engine& engine;
        const std::string& text;
    } host{engine, deepest};
    const auto body = [](void* data) -> void* {
        auto& [engine, text] = *static_cast<Host*>(data);
        EXPECT_EQ(engine.symbol<int(const char*)>("parse_score")(text.c_str()), 0);
        EXPECT_EQ(engine.symbol<int(const char*)>("parse_score")("Machine.add(\"deepest.mz\");"), 0);
        std::vector<float> block(2 * 64);
        for (int i = 0; i < 4; ++i)
            engine.symbol<int(char*, int)>("pull_cb2")(reinterpret_cast<char*>(block.data()), 64);
        return nullptr;
    };
    pthread_join(host_thread(kSmallStack, body, &host), nullptr);
    EXPECT_EQ(std::ranges::count(engine.lines(), "deepest 1"), 2);
}

void on_host_thread(size_t stack_bytes, const std::function<void()>& call) {
    ASSERT_TRUE(on_stack_of(stack_bytes, call));
}

std::string nested_text(int levels, std::string_view name) {
    return "0 => int n; " + std::string(levels, '{') + "n++;" + std::string(levels, '}') + " <<< \"" +
           std::string(name) + "\", n >>>;";
}

/// A stack as small as an audio thread may have, which holds a shallow compile but not the deepest.
#if defined(__OPTIMIZE__) && !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
constexpr size_t kAudioStack = 256 << 10;
#else
constexpr size_t kAudioStack = 4 << 20;
#endif

TEST(Entry, ASmallStackCompilesShallowTextsInPlaceAndSaysWhyItCannotCompileTheDeepest) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    const auto under_a_thread_limit = [] {
        Engine engine;
        // In a sanitized build, the main thread's compile at the engine's start needed the compiler's thread,
        // which is ended here.
        engine.detach();
        const auto parse_score = engine.symbol<int(const char*)>("parse_score");
        std::atomic<bool> limited = false;
        int shallow = -1, deepest = -1;
        std::jthread audio([&] {
            on_host_thread(kAudioStack, [&] {
                while (!limited) std::this_thread::yield();
                shallow = parse_score(nested_text(10, "shallow").c_str());
                deepest = parse_score(nested_text(1000, "deepest").c_str());
            });
        });
        // Once the host's thread runs, no process of this user may start another; a superuser first becomes
        // nobody, as the limit does not hold for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(2);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0) std::_Exit(3);
        limited = true;
        audio.join();
        engine.pull(64);
        const bool told = engine.printed(
            "]: the calling thread has too little stack for this compile, and no thread could be started "
            "for it: Resource temporarily unavailable");
        std::_Exit(shallow == 0 && deepest == 1 && engine.printed("shallow 1") && told ? 0 : 1);
    };
    EXPECT_EXIT(under_a_thread_limit(), testing::ExitedWithCode(0), "");
}

TEST(Entry, TheDeepestTextCompilesOnAFiberOrIsRefused) {
    Engine engine;
    const auto parse_score = engine.symbol<int(const char*)>("parse_score");
    for (const auto& [fiber_bytes, levels] : {std::pair{4 * kSmallStack, 1000},
                                              {2 * kSmallStack, 600},
                                              {kSmallStack, 200},
                                              {kSmallStack, 1000}}) {
        SCOPED_TRACE(fiber_bytes);
        FiberStack fiber(fiber_bytes);
        ASSERT_TRUE(fiber.mapped());
        const std::string text = nested_text(levels, "on a fiber");
        int result = -1;
        on_host_thread(8 << 20, [&] {
            // The thread's own stack has been looked at once.
            EXPECT_EQ(parse_score("1;"), 0);
            fiber.run([&] { result = parse_score(text.c_str()); });
        });
        EXPECT_EQ(result, 0);
        engine.pull(64);
        EXPECT_TRUE(engine.printed("on a fiber " + std::to_string(1)));
    }
}

/// The most that a call into the engine takes of its caller's stack. A sanitized build's frames are larger,
/// and so is the share of its caller's stack that a compile takes there.
#if defined(__OPTIMIZE__) && !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
constexpr size_t kCallTakesAtMost = 48 << 10;
#else
constexpr size_t kCallTakesAtMost = 576 << 10;
#endif

/// How much of `stack` a call on it takes, from its top to the deepest byte that the call wrote: the stack is
/// painted first, and the lowest word that no longer holds the paint holds the deepest.
size_t stack_taken(std::span<uint64_t> stack, const std::function<void()>& call) {
    constexpr uint64_t kPaint = 0x5a5a5a5a5a5a5a5a;
    std::ranges::fill(stack, kPaint);
    on_fiber({reinterpret_cast<char*>(stack.data()), stack.size_bytes()}, call);
    return sizeof(uint64_t) *
           size_t(stack.end() - std::ranges::find_if(stack, [](uint64_t w) { return w != kPaint; }));
}

/// Every depth up to 130, where most shapes leave an optimised build's share, every 50th from there to the
/// limit, and one beyond.
std::vector<int> depths_to_the_limit() {
    std::vector<int> depths;
    for (int levels = 1; levels <= 130; ++levels) depths.push_back(levels);
    for (int levels = 150; levels < kMaxDepth; levels += 50) depths.push_back(levels);
    for (const int levels : {kMaxDepth - 1, kMaxDepth, kMaxDepth + 1}) depths.push_back(levels);
    return depths;
}

/// Depths between the neighbours of each depth in `taken` that took more than the depth before it and no
/// less than the one after: a tenth of the way between them apart, or every one where they are closer. A
/// compile takes the most of its caller's stack at about the depth at which it leaves its share for the
/// compiler's thread, and that depth moves with the shape and with the build's frames: a sanitized build's
/// classes leave theirs at over 300 levels. Sampled again and again, each such depth ends up between
/// neighbours next to it.
std::vector<int> depths_around_peaks(const std::map<int, size_t>& taken) {
    std::vector<int> depths;
    for (auto at = std::next(taken.begin()); std::next(at) != taken.end(); ++at) {
        const auto before = std::prev(at), after = std::next(at);
        if (at->second <= before->second || at->second < after->second) continue;
        const int step = std::max(1, (after->first - before->first) / 10);
        for (int levels = before->first + step; levels < after->first; levels += step)
            if (levels != at->first) depths.push_back(levels);
    }
    return depths;
}

/// Compiles each text of `shape` on a painted stack, from `parse_score` and from `Machine.add` in a pull, and
/// returns the most that a call took, and at the shallowest depth that took it.
std::pair<size_t, int> most_taken(Engine& engine, const Nesting& shape, const std::string& file) {
    const auto parse_score = engine.symbol<int(const char*)>("parse_score");
    const auto pull_cb2 = engine.symbol<int(char*, int)>("pull_cb2");
    std::vector<uint64_t> stack(16 * kCallTakesAtMost / sizeof(uint64_t));
    std::vector<float> block(2 * 64);
    const auto pull = [&] { pull_cb2(reinterpret_cast<char*>(block.data()), 64); };
    const auto taken_at = [&](int levels) {
        std::vector<int> marks;
        const std::string text = shape.text_of_depth(levels, marks);
        int refused = -1;
        const size_t taken = stack_taken(stack, [&] { refused = parse_score(text.c_str()); });
        EXPECT_EQ(refused, levels > kMaxDepth) << shape.around << shape.opening << levels;
        // Machine.add says when it does other than parse_score did.
        write_file(file, text);
        const std::string add = format("if ((Machine.add(\"%s\") == 0) != %d) <<< \"%s wrongly added\" >>>;",
                                       file.c_str(), refused, file.c_str());
        EXPECT_EQ(parse_score(add.c_str()), 0);
        const size_t taken_by_add = stack_taken(stack, pull);
        // What the file's shred left to do runs off the painted stack.
        pull();
        return std::max(taken, taken_by_add);
    };
    std::map<int, size_t> taken;
    for (std::vector<int> depths = depths_to_the_limit(); !depths.empty();
         depths = depths_around_peaks(taken))
        for (const int levels : depths) taken[levels] = taken_at(levels);
    const auto most = std::ranges::max_element(taken, {}, [](const auto& depth) { return depth.second; });
    return {most->second, most->first};
}

TEST(Entry, ACallTakesAtMost48KBOfItsCallersStackWhateverTheTextAndItsDepth) {
    if (MURVO_THREAD_SANITIZER) {
        GTEST_SKIP()
            << "the thread sanitizer's shadow of the deepest compiles of eight engines at once fills "
               "24 GB; the address sanitizer's build measures a sanitized build's stack";
    }
    const TempFolder folder;
    const std::vector<Nesting> shapes = shapes_and_functions();
    std::vector<std::pair<size_t, int>> most(shapes.size());
    {
        // Shapes are shared among engines that work at once, each on a thread of its own.
        std::deque<Engine> engines(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
        {
            std::vector<std::jthread> threads;
            for (size_t worker = 0; worker < engines.size(); ++worker) {
                threads.emplace_back([&, worker] {
                    const std::string file = "deep" + std::to_string(worker) + ".mz";
                    for (size_t shape = worker; shape < shapes.size(); shape += engines.size())
                        most[shape] = most_taken(engines[worker], shapes[shape], file);
                });
            }
        }
        for (const Engine& engine : engines) EXPECT_FALSE(engine.printed("wrongly added"));
    }
    const auto shown = [](const Nesting& shape) { return shape.around + shape.opening + shape.closing; };
    for (size_t shape = 0; shape < shapes.size(); ++shape) {
        EXPECT_LE(most[shape].first, kCallTakesAtMost)
            << shown(shapes[shape]) << " at " << most[shape].second << " levels";
    }
    const size_t deepest = std::ranges::max_element(most) - most.begin();
    std::printf("The most that a call took: %zu bytes, at %d levels of %s\n", most[deepest].first,
                most[deepest].second, shown(shapes[deepest]).c_str());
}

// A sanitized build's share of a caller's stack is larger than a main thread's stack has grown, so these
// layouts hold only where the share is the ordinary one.
#if defined(__OPTIMIZE__) && !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
TEST(Entry, TheDeepestTextCompilesOrIsRefusedOnAMainThreadThatCannotGrowItsStack) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    for (const size_t headroom : {size_t{64} << 10, size_t{256} << 10}) {
        const auto under_an_address_space_limit = [headroom] {
            Engine engine;
            const std::string deepest = nested_text(1000, "deepest");
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = mapped_bytes() + headroom;
            setrlimit(RLIMIT_AS, &limit);
            const int result = engine.symbol<int(const char*)>("parse_score")(deepest.c_str());
            std::_Exit(result == 0 || engine.printed("]: the calling thread has too little stack") ? 0 : 1);
        };
        EXPECT_EXIT(under_an_address_space_limit(), testing::ExitedWithCode(0), "") << headroom;
    }
}
#endif

/// Makes each death test's copy a fresh run of this program, until it goes.
class ThreadsafeDeathTests {
public:
    ThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    ThreadsafeDeathTests(const ThreadsafeDeathTests&) = delete;
    ~ThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, style_); }

private:
    std::string style_ = GTEST_FLAG_GET(death_test_style);
};

#if defined(__OPTIMIZE__) && !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
/// Compiles texts of 60, 100 and 1000 levels on the main thread, with one page mapped that far below the
/// frame, before the first compile or after it. Exits with 0 when all compiled.
[[noreturn]] void compiles_with_a_page_below_the_main_stack(size_t below, bool before_the_first_compile) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const auto map_page = [&] {
        void* wanted = reinterpret_cast<void*>((here - below) & ~(page - 1));
        if (mmap(wanted, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1,
                 0) != wanted) {
            std::_Exit(3);
        }
    };
    if (before_the_first_compile) map_page();
    // Its start compiles a sleeping shred.
    Engine engine;
    if (!before_the_first_compile) map_page();
    const auto parse_score = engine.symbol<int(const char*)>("parse_score");
    bool all = true;
    for (const int levels : {60, 100, 1000})
        all = parse_score(nested_text(levels, "nested").c_str()) == 0 && all;
    engine.pull(64);
    std::_Exit(all && std::ranges::count(engine.lines(), "nested 1") == 3 ? 0 : 1);
}

TEST(Entry, NoMappingBelowTheMainThreadsStackMakesACompileCrash) {
    // Each copy is a fresh run of this program, whose stack is laid out under the limit that it starts with.
    const ThreadsafeDeathTests fresh_copies;
    rlimit stack{};
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &stack), 0);
    const rlimit before = stack;
    for (const rlim_t limit : {rlim_t{1} << 20, rlim_t{2} << 20, rlim_t{8} << 20, RLIM_INFINITY}) {
        if (stack.rlim_max != RLIM_INFINITY && limit > stack.rlim_max) continue;
        stack.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_STACK, &stack), 0);
        for (const size_t below : {size_t{1100} << 10, size_t{1800} << 10, size_t{2600} << 10}) {
            for (const bool first : {true, false}) {
                EXPECT_EXIT(compiles_with_a_page_below_the_main_stack(below, first),
                            testing::ExitedWithCode(0), "")
                    << "stack limit " << limit << ", page " << below << " below, before the first compile "
                    << first;
            }
        }
    }
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &before), 0);
}

/// The lowest address of the main thread's stack, as far as it has grown.
uintptr_t main_stack_floor() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.ends_with("[stack]")) return std::stoull(line, nullptr, 16);
    }
    return 0;
}

/// A print, which opens a level, of brackets each of whose levels holds an operand of each class of binary
/// operator.
std::string ladder_text(int levels, std::string_view name) {
    std::string text = "<<< \"" + std::string(name) + "\", ";
    for (int i = 0; i < levels; ++i) text += "1||1&&1|1^1&1==1<1<<1+1*(";
    return text + "1" + std::string(levels, ')') + " >>>;";
}

/// Once the engine has compiled on the main thread, maps 4 MiB right below that thread's stack, filled or
/// closed to access, and compiles deep texts there. Exits with 0 when all compiled and the mapping is as it
/// was.
[[noreturn]] void compiles_above_a_mapping_right_below_the_main_stack(int protection) {
    constexpr size_t kMappedBytes = 4 << 20;
    constexpr unsigned char kFill = 0x5a;
    Engine engine;
    auto* const floor = reinterpret_cast<unsigned char*>(main_stack_floor());
    void* const mapped = floor - kMappedBytes;
    if (mmap(mapped, kMappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE,
             -1, 0) != mapped) {
        std::_Exit(3);
    }
    std::memset(mapped, kFill, kMappedBytes);
    mprotect(mapped, kMappedBytes, protection);
    const auto parse_score = engine.symbol<int(const char*)>("parse_score");
    const std::string texts[] = {nested_text(1000, "deep"), ladder_text(302, "deep"),
                                 ladder_text(999, "deep")};
    bool all = true;
    for (const std::string& text : texts) all = parse_score(text.c_str()) == 0 && all;
    engine.pull(64);
    mprotect(mapped, kMappedBytes, PROT_READ);
    const auto* bytes = static_cast<const unsigned char*>(mapped);
    const bool whole = std::all_of(bytes, bytes + kMappedBytes, [](unsigned char c) { return c == kFill; });
    // The deepest ladder compiles, but a shred has too little operand stack to run it.
    std::_Exit(all && whole && std::ranges::count(engine.lines(), "deep 1") == 2 ? 0 : 1);
}

TEST(Entry, AMappingRightBelowTheMainThreadsStackIsNeverTouched) {
    const ThreadsafeDeathTests fresh_copies;
    for (const int protection : {PROT_READ | PROT_WRITE, PROT_NONE}) {
        EXPECT_EXIT(compiles_above_a_mapping_right_below_the_main_stack(protection),
                    testing::ExitedWithCode(0), "")
            << protection;
    }
}
#endif

TEST(Entry, ACompilerThreadThatCannotBeHeldIsRefusedWithALine) {
    SKIP_WHERE_A_COPY_CANNOT_START_THREADS();
    // A fresh process, whose only memory pools are those of its main thread and of the host's thread.
    const ThreadsafeDeathTests fresh_copies;
    for (const size_t headroom : {size_t{2048} << 10, size_t{3000} << 10, size_t{4096} << 10}) {
        const auto limited_after_a_first_compile = [headroom] {
            Engine engine;
            const auto parse_score = engine.symbol<int(const char*)>("parse_score");
            const std::string deepest = nested_text(1000, "deepest");
            std::atomic<int> step = 0;
            int result = -1;
            // The host's thread compiles a small text, and then, once the host has limited its address space,
            // the deepest.
            std::jthread audio([&] {
                on_host_thread(kSmallStack, [&] {
                    parse_score("1 => int x;");
                    step = 1;
                    while (step != 2) std::this_thread::yield();
                    result = parse_score(deepest.c_str());
                });
            });
            while (step != 1) std::this_thread::yield();
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = mapped_bytes() + headroom;
            setrlimit(RLIMIT_AS, &limit);
            step = 2;
            audio.join();
            engine.pull(64);
            const bool told = engine.printed("]: the calling thread has too little stack for this compile") ||
                              engine.printed("]: out of memory!");
            std::_Exit((result == 0 && engine.printed("deepest 1")) || (result == 1 && told) ? 0 : 1);
        };
        EXPECT_EXIT(limited_after_a_first_compile(), testing::ExitedWithCode(0), "") << headroom;
    }
}

TEST(Entry, CopiesLeftWithAllDetachKeepNoThread) {
    constexpr int kCopies = 20;
    const std::string deepest = nested_text(1000, "deepest");
    std::vector<std::unique_ptr<Engine>> copies;
    // Each copy's first compile makes the threads that it keeps while it runs.
    copies.push_back(std::make_unique<Engine>());
    copies.back()->detach();
    // The thread sanitizer starts a thread of its own with the first that the process makes.
    on_host_thread(kSmallStack, [] {});
    const size_t threads = threads_of_process(), mapped = mapped_bytes();
    for (int copy = 0; copy < kCopies; ++copy) {
        copies.push_back(std::make_unique<Engine>());
        Engine& engine = *copies.back();
        on_host_thread(kSmallStack, [&] {
            EXPECT_EQ(engine.symbol<int(const char*)>("parse_score")(deepest.c_str()), 0);
        });
        engine.detach();
    }
    EXPECT_LE(threads_of_process(), threads);
#if !MURVO_ADDRESS_SANITIZER && !MURVO_THREAD_SANITIZER
    // What the copies' own code and data take, and no thread's stack or memory pool. The sanitizers' copies
    // take far more of their own.
    EXPECT_LT(mapped_bytes() - mapped, kCopies * (16u << 20));
#else
    (void)mapped;
#endif
}

TEST(Entry, AHostThreadCancelledWhileItWaitsForAnotherCompileEndsAndTheEngineCompilesAgain) {
    std::string long_text;
    for (int i = 0; i < 150'000; ++i)
        long_text += std::to_string(i) + " => int v" + std::to_string(i) + ";\n";
    std::vector<int> cancel_types = {PTHREAD_CANCEL_DEFERRED};
#if !MURVO_ADDRESS_SANITIZER
    // Its unwinding begins in the engine's frames, which the address sanitizer would find marked.
    cancel_types.push_back(PTHREAD_CANCEL_ASYNCHRONOUS);
#endif
    for (const int cancel_type : cancel_types) {
        SCOPED_TRACE(cancel_type);
        Engine engine;
        const auto parse_score = engine.symbol<int(const char*)>("parse_score");
        std::atomic<bool> compiling = false;
        std::jthread long_compile([&] {
            compiling = true;
            parse_score(long_text.c_str());
        });
        // The long compile holds the engine's compiles for seconds, and the waiter is cancelled as it waits.
        while (!compiling) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool ended =
            ends_when_cancelled_during([&] { parse_score("<<< \"waited\" >>>;"); }, kSmallStack, cancel_type);
        if (cancel_type == PTHREAD_CANCEL_DEFERRED) {
            EXPECT_TRUE(ended);
        }
        long_compile.join();
        ASSERT_TRUE(engine.run("<<< \"on the main thread\" >>>;"));
        on_host_thread(kSmallStack, [&] { EXPECT_EQ(parse_score("<<< \"from a small stack\" >>>;"), 0); });
        engine.pull(64);
        EXPECT_TRUE(engine.printed("on the main thread"));
        EXPECT_TRUE(engine.printed("from a small stack"));
    }
}

TEST(Entry, TheProcessMayEndWhileAudioRuns) {
    const auto end_while_spinning = [] {
        Engine& engine = *new Engine;
        engine.run("<<< \"spinning\" >>>; while (true) \"a\" + 1 => string s;");
        std::thread([&engine] {
            for (;;) engine.pull(64);
        }).detach();
        wait_until([&] { return engine.printed("spinning"); });
        std::exit(7);
    };
    EXPECT_EXIT(end_while_spinning(), testing::ExitedWithCode(7), "");
}

TEST(Exchange, BangsOfOneBlockAreOneBang) {
    Engine engine;
    ASSERT_TRUE(engine.run("MaxBang b; repeat (3) <<< b.bangout(5) >>>; 128::samp => now; b.bangout(0);"));
    for (const int bangs : {1, 1, 2, 2}) {
        engine.pull(64);
        EXPECT_EQ(engine.bangs(), bangs);
    }
    EXPECT_EQ(engine.lines(), std::vector<std::string>(3, "0.000000 :(float)"));
}

TEST(Exchange, ABlockCarriesAThousandValuesAndThenOverwritesTheLast) {
    Engine engine;
    ASSERT_TRUE(
        engine.run("MaxMessage m; for (1 => int i; i <= 1001; i++) m.floatout(i); "
                   "128::samp => now; 0.1 => m.floatout;"));
    engine.pull(256);
    std::vector<float> first(1000);
    std::iota(first.begin(), first.end(), 1);
    first.back() = 1001;
    EXPECT_THAT(engine.lists(), ElementsAre(first, ElementsAre(0.1f)));
    const std::string warning =
        "ruh roh! only 1000 vals allowed for each max/msp vector!\n"
        "   I will overwrite the last element until the next vector...\n";
    EXPECT_EQ(engine.output(), warning + warning);
}

TEST(Exchange, InletsHoldTheirLastValueAndThereAreTwenty) {
    Engine engine;
    EXPECT_TRUE(engine.set_inlet(1, 1));
    EXPECT_TRUE(engine.set_inlet(1, 7.25));
    EXPECT_TRUE(engine.set_inlet(20, -2, 30));
    EXPECT_FALSE(engine.set_inlet(3, 0.5, 2));
    for (const int outside : {INT32_MIN, 0, 21}) EXPECT_FALSE(engine.set_inlet(outside, 9, 30));
    ASSERT_TRUE(
        engine.run("MaxInlet i; <<< i.inletval(1), i.inletval(20), i.inletval(3), i.inletval(0), "
                   "i.inletval(21), i.inletval(-2147483647 - 1) >>>;"));
    engine.pull(64);
    EXPECT_THAT(engine.lines(),
                ElementsAre("You asked for a value from inlet #3, but you have only declared 2 inlets on the "
                            "[murvo~] object.",
                            "7.250000 -2.000000 0.000000 0.000000 0.000000 0.000000"));
}

}  // namespace
}  // namespace murvo::test
