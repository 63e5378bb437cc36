// The patch that murvo-host stands for: one murvo~ object, its window, and a printer on its info outlet.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/max/patcher.h"
#include "platform/murvo_host/options.h"

namespace murvo::max {

/// A signal vector that takes longer than this is held up by a script that never lets time pass.
inline constexpr std::chrono::seconds kLongestVectorTime{5};

class Patch {
public:
    /// Loads the external from beside the program, and the script or patch of the command line, which is
    /// read once and checked whole before the object sees any of it. `interrupt` is the number of the
    /// signal that asked the program to end, or 0.
    Patch(const Options& options, const std::atomic<int>& interrupt);

    /// Switches signal processing on.
    void start(int rate, bool has_input);
    /// Runs the script of the command line, if it was one. False when it does not run.
    bool run_file();
    /// Carries out a line of standard input.
    void command(std::string_view line);
    void run_deferred() { patcher_.run_deferred(); }

    Box& box() { return *box_; }

    /// Whether something asked for was not done: a script not run, a file not read or not written.
    bool failed() const { return !shortfalls_.empty(); }
    /// Whether an interrupt stopped something before it was done, such as a save into a pipe.
    bool cut_by_interrupt() const { return cut_by_interrupt_; }
    /// Names each thing that was not done, and why.
    std::string shortfalls() const;

private:
    void carry_out(Atoms message);
    void show(const std::string& line, bool is_error);
    void fall_short(const std::string& why);
    void open(const std::string& file);
    void send_to_value_inlet(Atoms arguments);
    void switch_dsp(Atoms arguments);
    void save(Atoms arguments);

    const Options& options_;
    const std::atomic<int>& interrupt_;
    Patcher patcher_;
    Box* box_ = nullptr;
    bool is_script_ = false;
    int rate_ = 0;
    int errors_ = 0;
    /// What the object is doing for us: the line of standard input that it carries out, or the file.
    std::string doing_;
    std::vector<std::string> shortfalls_;
    bool cut_by_interrupt_ = false;
};

}  // namespace murvo::max
