// The patch that murvo-host stands for: one murvo~ object, its window, and a printer on its info outlet.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/max/patcher.h"
#include "platform/murvo_host/options.h"

namespace murvo::max {

/// A signal vector that takes longer than this is held up by a script that never lets time pass.
inline constexpr std::chrono::seconds kLongestVectorTime{5};

class Patch {
public:
    /// Loads the external from beside the program, and the script or patch of the command line.
    explicit Patch(const Options& options);

    /// Switches signal processing on, and runs a script.
    void start(int rate, bool has_input);
    /// Carries out a line of standard input.
    void command(std::string_view line);
    void run_deferred() { patcher_.run_deferred(); }

    Box& box() { return *box_; }
    /// Whether a script has failed to compile, or the patch could not be saved.
    bool failed() const { return failed_; }

private:
    void show(const std::string& line, bool is_error);
    void open(const std::string& file);
    void send_to_value_inlet(Atoms arguments);
    void switch_dsp(Atoms arguments);
    void save(Atoms arguments);

    const Options& options_;
    Patcher patcher_;
    Box* box_ = nullptr;
    bool is_script_ = false;
    int rate_ = 0;
    int errors_ = 0;
    /// Why the first script that was not run was not.
    std::string_view refusal_;
    bool failed_ = false;
};

}  // namespace murvo::max
