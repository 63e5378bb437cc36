// Texts that are very deep or very long.

#include <pthread.h>

#include <ctime>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "vm/machine.h"

namespace murvo::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr size_t kStackBytes = 8 << 20;
#else
/// What a host's audio thread may have, less room for the host itself.
constexpr size_t kStackBytes = 384 << 10;
#endif

void on_small_stack(std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    const auto run = [](void* function) -> void* {
        return (*static_cast<decltype(work)*>(function))(), nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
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

TEST(Limits, TheDeepestTextOfEachShapeCompilesOnASmallStack) {
    const Shape shapes[] = {
        {"", "1", "+1"},
        {"", "1", "&&1"},
        {"", "1", "=>f"},
        {"", "1", "$int"},
        {"", "c", ".next"},
        {"", "mzout", "<=1"},
        {"-!", "1"},
        {"(", "1", ")"},
        {"1+(", "1", ")"},
        {"(", "1", "+1+1+1)"},
        {"f(", "1", ")"},
        {"a[", "0", "]"},
        {"[", "1", "]"},
        {"#(", "1", ",1).re"},
        {"<<<", "1", " >>>"},
        {"x?x:", "x"},
        {"(int v@[", "1", "]).size()"},
        {"(new int[", "1", "]).size()"},
        {"", "int grid", "[1]"},
        {"{", "", "}"},
        {"if(x);else ", ""},
        {"for(;x;)", ""},
        {"do ", ";", "while(x);"},
        {"class N@{", "", "}"},
        {"class C^ extends C@{;} C^ c^;", ""},
    };
    Machine machine;
    on_small_stack([&] {
        for (const Shape& shape : shapes) {
            const auto compiles = [&](int count) {
                if (machine.compiler.go("t", shape.text(count))) return true;
                EXPECT_THAT(EM_lasterror(), testing::EndsWith("memory exhausted")) << shape.text(2);
                return false;
            };
            int fits = 50, too_deep = 2 * kMaxDepth;
            EXPECT_TRUE(compiles(fits)) << shape.text(2);
            EXPECT_FALSE(compiles(20 * kMaxDepth)) << shape.text(2);
            while (too_deep - fits > 1) {
                const int middle = (fits + too_deep) / 2;
                (compiles(middle) ? fits : too_deep) = middle;
            }
        }
    });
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

}  // namespace
}  // namespace murvo::test
