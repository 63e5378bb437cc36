// Texts that are very deep or very long.

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <vector>

#include "base/murvo_errmsg.h"
#include "base/sanitizers.h"
#include "base/util_string.h"
#include "frontend/murvo_parse.h"
#include "support/captured_output.h"
#include "support/nesting.h"
#include "support/stack_thread.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

/// A host may compile on a thread or fiber with no more stack than this.
constexpr size_t kStackBytes = kSmallestHostStack;

void on_small_stack(const std::function<void()>& work, size_t stack_bytes = kStackBytes) {
    ASSERT_TRUE(on_stack_of(stack_bytes, work));
}

/// The text of `count` pieces, each made by `piece` from its index.
std::string pieces(int count, const std::function<std::string(int)>& piece) {
    std::string all;
    for (int i = 0; i < count; ++i) all += piece(i);
    return all;
}

std::string repeated(int count, const std::string& piece) {
    return pieces(count, [&](int) { return piece; });
}

/// `before` and `after` are repeated around `core`. In them "@" stands for the count, and "^" for the next.
struct Shape {
    std::string before, core, after = "", end = ";";

    std::string text(int count) const {
        const auto repeated = [&](const std::string& piece) {
            std::string all;
            for (int i = 0; i < count; ++i) {
                for (const char c : piece)
                    all += c == '@' ? itoa(i) : c == '^' ? itoa(i + 1) : std::string(1, c);
            }
            return all;
        };
        return "int x, a[1]; complex z; fun int f(int n) { return n; } class C0 { C0 @ next; } C0 c;" +
               repeated(before) + core + repeated(after) + end;
    }
};

TEST(Limits, NestingIsAcceptedToTheLimitAndRefusedAtTheTokenThatPassesIt) {
    Machine machine;
    on_small_stack([&] {
        for (const Nesting& shape : kShapes) {
            std::vector<int> marks;
            EXPECT_TRUE(machine.compiler.go("t", shape.text_of_depth(kMaxDepth, marks))) << shape.opening;
            for (const int levels : {kMaxDepth + 1, kMaxDepth + 2, 10 * kMaxDepth}) {
                marks.clear();
                EXPECT_FALSE(machine.compiler.go("t", shape.text_of_depth(levels, marks))) << shape.opening;
                EXPECT_EQ(EM_lasterror(), format("[t]:line(1).char(%d): memory exhausted", marks[kMaxDepth]))
                    << shape.opening << levels;
            }
        }
    });
}

/// Every shape, densely across the depth at which a compile leaves its caller's stack for the compiler's
/// thread, and then to the deepest.
void compile_every_shape(Machine& machine) {
    std::vector<int> depths;
    for (int levels = 1; levels <= 60; ++levels) depths.push_back(levels);
    for (const int levels : {100, 200, 302, 500, 700, kMaxDepth}) depths.push_back(levels);
    for (const Nesting& shape : kShapes) {
        for (const int levels : depths) {
            std::vector<int> marks;
            const std::string text = shape.text_of_depth(levels, marks);
            EXPECT_TRUE(machine.compiler.go("t", text)) << shape.opening << levels << EM_lasterror();
        }
    }
}

constexpr char kCanary = 0x5a;

/// Gives `enter` a stack of `kStackBytes` that lies inside the caller's own frame, as a host may lay out a
/// fiber's stack or a signal stack, and tells whether the bytes below it are whole afterwards.
[[gnu::noinline]] bool nothing_below_changes(const std::function<void(std::span<char>)>& enter) {
    constexpr size_t kBelowBytes = 64 << 10;
    char area[kBelowBytes + kStackBytes];
    std::memset(area, kCanary, kBelowBytes);
    enter({area + kBelowBytes, kStackBytes});
    return std::all_of(area, area + kBelowBytes, [](char c) { return c == kCanary; });
}

TEST(Limits, EveryShapeOfNestingCompilesFromASmallStackAndWritesNothingOutsideIt) {
    Machine machine;
    // A thread of its own.
    on_small_stack([&] { compile_every_shape(machine); });
    // A fiber whose stack lies in the frame of the thread that runs it, above that thread's live frames.
    on_small_stack(
        [&] {
            EXPECT_TRUE(nothing_below_changes(
                [&](std::span<char> stack) { on_fiber(stack, [&] { compile_every_shape(machine); }); }));
        },
        4 << 20);
    // A signal handler on a stack taken from the main thread's.
    EXPECT_TRUE(nothing_below_changes(
        [&](std::span<char> stack) { on_signal_stack(stack, [&] { compile_every_shape(machine); }); }));
}

TEST(Limits, WhatACompileCutShortHadWrittenIsWrittenOnce) {
    Machine machine;
    // The warning comes from the checker. At some depths the parse fits the caller's share and a later pass
    // does not, so the compile is cut short after the warning.
    on_small_stack([&] {
        for (int levels = 1; levels <= 60; ++levels) {
            const std::string text = "sinosc s; <<< " + repeated(levels, "1||1&&1|1^1&1==1<1<<1+1*(") + "1" +
                                     repeated(levels, ")") + " >>>;";
            const CapturedOutput output;
            EXPECT_TRUE(machine.compiler.go("t", text));
            EXPECT_EQ(output.text(), "[t]:line(1): deprecated: 'sinosc' --> use: 'SinOsc'...\n") << levels;
        }
    });
}

/// What a compile of the text takes of the processor from a stack of that size.
std::clock_t compile_time(Machine& machine, const std::string& text, size_t stack_bytes) {
    std::clock_t taken = 0;
    on_small_stack(
        [&] {
            const std::clock_t start = std::clock();
            (void)machine.compiler.go("t", text);
            taken = std::clock() - start;
        },
        stack_bytes);
    return taken;
}

TEST(Limits, ATextCostsAtMostOneParseMoreFromASmallStackWhereverItNests) {
    const std::string flat = pieces(100000, [](int i) { return format("// line %d of a long text\n", i); });
    // Deep at the end, a text runs out of the caller's share there, and is then compiled on the compiler's
    // thread: the first try costs no more than a parse. A text that ends early, or nests without end, is
    // parsed no further than its parse goes.
    const std::string deep_ends[] = {repeated(200, "- ") + "1;", repeated(200, "if (1) ") + "1;",
                                     repeated(6, "spork ~ { do (") + "1"};
    const std::string others[] = {"1 => ;\n" + flat, std::string(1'000'000, '(')};
    Machine machine;
    // On one processor, whose caches hold the text for every thread.
    cpu_set_t all, one;
    sched_getaffinity(0, sizeof(all), &all);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    // The least time of each text from each stack. The rounds take every case in turn, so that what runs
    // beside the test weighs on all of them alike.
    struct Timed {
        const std::string text;
        const size_t stack_bytes;
        std::clock_t least = std::numeric_limits<std::clock_t>::max();
    };
    std::vector<Timed> cases;
    const auto timed = [&](const std::string& text, size_t stack_bytes) {
        cases.push_back({text, stack_bytes});
        return cases.size() - 1;
    };
    const size_t shallow = timed(flat + "- - 1;", kStackBytes);
    struct Pair {
        std::string shown;
        size_t small, big;
    };
    std::vector<Pair> deep, other;
    for (const std::string& end : deep_ends)
        deep.push_back({end, timed(flat + end, kStackBytes), timed(flat + end, 8 << 20)});
    for (const std::string& text : others)
        other.push_back({text.substr(0, 10), timed(text, kStackBytes), timed(text, 8 << 20)});
    for (int round = 0; round < 7; ++round)
        for (Timed& each : cases)
            each.least = std::min(each.least, compile_time(machine, each.text, each.stack_bytes));
    const auto least = [&](size_t index) { return double(cases[index].least); };
    for (const Pair& each : deep) {
        EXPECT_LT(least(each.small), 2.5 * least(shallow)) << each.shown;
        EXPECT_LT(least(each.small), 2.5 * least(each.big)) << each.shown;
    }
    for (const Pair& each : other) EXPECT_LT(least(each.small), 2.5 * least(each.big)) << each.shown;
    sched_setaffinity(0, sizeof(all), &all);
}

TEST(Limits, AClassHasAtMostAsManyAncestorsAsTheLimit) {
    const Shape lineage{"class C^ extends C@{;} C^ c^;", ""};
    Machine machine;
    on_small_stack([&] {
        // The last class has its parents and Object above it.
        EXPECT_TRUE(machine.compiler.go("t", lineage.text(kMaxDepth - 1)));
        EXPECT_FALSE(machine.compiler.go("t", lineage.text(kMaxDepth)));
        EXPECT_STREQ(EM_lasterror(), "[t]:line(1): class 'C1000' cannot have more than 1000 ancestors");
    });
}

TEST(Limits, AQuestionBeforeTheCommitThatFailsRefusesTheTextOnAnyStack) {
    Machine machine;
    const auto refuse_and_retry = [&](const std::string& text) {
        EXPECT_FALSE(machine.compiler.go("t", text, []() -> bool { throw std::bad_alloc(); }));
        EXPECT_STREQ(EM_lasterror(), "[t]: out of memory!");
        // Nothing of the refused text stays declared.
        EXPECT_TRUE(machine.compiler.go("t", text));
        EXPECT_FALSE(machine.compiler.go("t", text));
    };
    refuse_and_retry("public class Q { }");
    on_small_stack([&] { refuse_and_retry("public class R { }"); });
}

TEST(Limits, ChainsOfAnyLengthCompileOnASmallStackAndRun) {
    const std::pair<std::string, std::string> cases[] = {
        {"19999 => int x; if (x == 0) <<< 0 >>>;" +
             pieces(20000, [](int i) { return format(" else if (x == %d) <<< %d >>>;", i, i); }),
         "19999 :(int)"},
        {"<<< 1" + repeated(99999, " + 1") + " >>>;", "100000 :(int)"},
        {"0 => int n;" + repeated(100000, " n++;") + " <<< n >>>;", "100000 :(int)"},
        {"<<< 1" + repeated(50000, " && 1") + " >>>;", "1 :(int)"},
        {"49999 => int x; if (x == 0" + pieces(50000, [](int i) { return format(" || x == %d", i); }) +
             ") <<< 2 >>>;",
         "2 :(int)"},
        {"1 => int x; if (x" + repeated(50000, " && x") + ") <<< 3 >>>;", "3 :(int)"},
        {"<<< 7" + repeated(25000, " $ float $ int") + " >>>;", "7 :(int)"},
        {"fun int f(int n) { return n + 1; } 0" + repeated(50000, " => f") + " => int r; <<< r >>>;",
         "50000 :(int)"},
        // The cycles are broken at the end, or they would never be freed.
        {"class C { C @ next; } C c; c @=> c.next; <<< c" + repeated(50000, ".next") +
             " == c >>>; null @=> c.next;",
         "1 :(int)"},
        {"class K { int n; fun K g() { n++; return this; } } K k; k" + repeated(50000, ".g()") +
             "; <<< k.n >>>;",
         "50000 :(int)"},
        {"class L { L @ next[1]; fun L self() { return this; } } L l; l @=> l.next[0]; <<< l" +
             repeated(20000, ".self().next[0]") + " == l >>>; null @=> l.next[0];",
         "1 :(int)"},
        {"mzout <= 1" + repeated(4999, " <= 1") + " <= IO.newline();", std::string(5000, '1')},
    };
    for (const auto& [text, printed] : cases) {
        Machine machine;
        Murvo_VM_Code* code = nullptr;
        on_small_stack([&] { code = machine.compiler.go("t", text) ? machine.compiler.output() : nullptr; });
        ASSERT_TRUE(code) << text.substr(0, 80);
        machine.lines();
        machine.vm.spork(*code, nullptr);
        machine.vm.run(1);
        EXPECT_THAT(machine.lines(), testing::ElementsAre(printed)) << text.substr(0, 80);
    }
}

TEST(Limits, CompileTimeGrowsLinearlyWithAFlatText) {
    const Shape shapes[] = {
        {"x => f => f => int v@;", ""},       {"x,", "x"},
        {"fun void g@() { x++; } g@();", ""}, {"class K@ { int m; } K@ k@;", ""},
        {"if (x) { string s; }", ""},         {"/* */ <-- \n", ""},
    };
    Machine machine;
    on_small_stack([&] {
        for (const Shape& shape : shapes) {
            const auto processor_time = [&](int texts, int count) {
                const std::string text = shape.text(count);
                const std::clock_t start = std::clock();
                while (texts-- > 0) EXPECT_TRUE(machine.compiler.go("t", text)) << shape.text(2);
                return std::clock() - start;
            };
            // Quadratic growth would make the one long text 20 times dearer, every time. A busy machine
            // spoils a measurement now and then.
            const auto linear = [&] { return processor_time(1, 8000) < 7 * processor_time(20, 400); };
            EXPECT_TRUE(linear() || linear() || linear()) << shape.text(2);
        }
    });
}

TEST(Limits, AnElseIfLadderCompilesAboutAsFastAsAsManyPlainIfs) {
    // Each branch of a ladder is a block inside the one before it.
    const std::pair<std::string, std::string> ladders_and_plain_ifs[] = {
        {"if (x == @) x++; else ", "if (x == @) x++; "},
        {"if ((x => int v@) == @) { int w; w++; } else ", "if ((x => int v@) == @) { int w; w++; } "},
    };
    constexpr int kBranches = 40000;
    Machine machine;
    on_small_stack([&] {
        for (const auto& [ladder, plain] : ladders_and_plain_ifs) {
            const auto processor_time = [&](const std::string& piece) {
                const std::string text = Shape{piece, "{}"}.text(kBranches);
                const std::clock_t start = std::clock();
                EXPECT_TRUE(machine.compiler.go("t", text)) << piece;
                return std::clock() - start;
            };
            // Were each lookup to walk every open block, the ladder would cost five to twelve times as much.
            const auto linear = [&] { return processor_time(ladder) < 3 * processor_time(plain); };
            EXPECT_TRUE(linear() || linear() || linear()) << ladder;
        }
    });
}

}  // namespace
}  // namespace murvo::test
