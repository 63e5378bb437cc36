// What the entry functions let out of the engine: nothing but the end of a cancelled thread.
#include "host/exception_guard.h"

#include <gmock/gmock.h>
#include <pthread.h>

#include <new>
#include <stdexcept>

#include "support/captured_output.h"

namespace murvo::test {
namespace {

using testing::HasSubstr;

TEST(ExceptionGuard, CountsAnExceptionAsAFailureWithItsLine) {
    const CapturedOutput printed;
    EXPECT_TRUE(succeeds([] { return true; }));
    EXPECT_FALSE(succeeds([]() -> bool { throw std::bad_alloc(); }));
    EXPECT_FALSE(succeeds([]() -> bool { throw 7; }));
    EXPECT_THAT(printed.err(), HasSubstr("[murvo]: internal error: std::bad_alloc\n"));
    EXPECT_THAT(printed.err(), HasSubstr("[murvo]: internal error: unknown exception\n"));
}

TEST(ExceptionGuard, LetsACancelledThreadEnd) {
    const auto body = [](void*) -> void* {
        succeeds([] {
            for (;;) pthread_testcancel();
            return true;
        });
        return nullptr;
    };
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, body, nullptr), 0);
    pthread_cancel(thread);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);
    EXPECT_EQ(result, PTHREAD_CANCELED);
}

}  // namespace
}  // namespace murvo::test
