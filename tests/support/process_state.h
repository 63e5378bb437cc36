// What the test process holds now, as the system counts it.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace murvo::test {

/// The threads that the system lists for the process, this one or another by its number, at this moment,
/// those that are just ending among them.
inline size_t threads_listed(const std::string& process = "self") {
    const std::filesystem::directory_iterator tasks("/proc/" + process + "/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

/// The threads of the process once those that have ended are gone. A thread that has been joined can stay
/// listed for a moment, longer on a busy machine, so this looks again until the count has stopped falling
/// for a while, within a bound.
inline size_t threads_of_process() {
    using namespace std::chrono_literals;
    constexpr std::chrono::milliseconds kStill = 100ms, kLongest = 2s;
    const auto start = std::chrono::steady_clock::now();
    size_t count = threads_listed();
    for (auto fell = start; std::chrono::steady_clock::now() - fell < kStill;) {
        if (std::chrono::steady_clock::now() - start > kLongest) break;
        std::this_thread::sleep_for(1ms);
        const size_t now = threads_listed();
        if (now < count) fell = std::chrono::steady_clock::now();
        count = now;
    }
    return count;
}

/// The address space that the process has mapped, as its limit counts it.
inline size_t mapped_bytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace murvo::test
