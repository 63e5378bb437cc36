// Waiting for a condition, so that a test is quick on an idle machine and right on a loaded one.
#pragma once

#include <chrono>
#include <thread>

namespace murvo::test {

/// How long a test waits for something that ought to happen at once.
inline constexpr std::chrono::seconds kPatience{30};

/// Polls until `condition` holds. False when patience ran out first.
template <class Condition>
bool wait_until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace murvo::test
