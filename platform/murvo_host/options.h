// The command line of murvo-host.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace murvo::max {

/// Ends the program with a line for the user.
struct Failure : std::runtime_error {
    using runtime_error::runtime_error;
};

struct Options {
    /// Throws a `Failure` for a command line that makes no sense.
    explicit Options(std::span<char* const> arguments);

    bool help = false;
    std::string file;
    std::optional<std::string> out, in;
    std::optional<double> seconds;
    std::optional<int> rate;
    int vector_size = 64;
    int value_inlets = 8;
};

extern const char kHelp[];

}  // namespace murvo::max
