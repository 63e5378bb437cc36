#include "support/process_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace murvo::test {
namespace {

TEST(ProcessState, AThreadThatIsEndingIsNotCounted) {
    // The thread sanitizer starts a thread of its own with the first that the process makes.
    std::thread([] {}).join();
    // As one that has been joined but is still listed: it is gone a moment after the count begins.
    const size_t before = threads_of_process();
    std::atomic<bool> counting = false;
    std::thread ending([&] {
        while (!counting) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    ending.detach();
    counting = true;
    EXPECT_EQ(threads_of_process(), before);
}

}  // namespace
}  // namespace murvo::test
