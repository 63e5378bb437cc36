// The stand-in for Max itself: it loads externals, holds the boxes of one patch and switches their signal
// processing. Whoever owns it plays the user, and brings the audio thread that calls `Box::process`.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/max/box.h"
#include "platform/max/deferred_calls.h"

namespace murvo::max {

/// A process has one at a time, and the thread that made it is the main thread.
class Patcher {
public:
    enum class Dialog { kOpen, kSave };

    explicit Patcher(std::vector<std::filesystem::path> search_path);
    Patcher(const Patcher&) = delete;
    ~Patcher();

    static Patcher& instance();

    /// Hears each line of the window, on the thread that wrote it.
    std::function<void(const std::string& line, bool is_error)> on_window = [](const std::string&, bool) {};
    /// Answers a file dialog; no path cancels it.
    std::function<std::optional<std::filesystem::path>(Dialog)> on_dialog = [](Dialog) {
        return std::nullopt;
    };

    /// Links the file and runs its class set-up.
    bool load_external(const std::filesystem::path& file);

    /// Makes a box from its text: a class name and the creation arguments. Null when there is no object.
    Box* create(Atoms text);
    void remove(Box* box);
    /// Carries out the lines of a patch file, and returns the boxes that they made.
    std::vector<Box*> load(std::string_view patch);

    /// Builds every chain anew, whether or not signal processing was on.
    void start_dsp(int rate, int vector_size);
    void stop_dsp();

    /// The main thread's turn: makes the calls that were deferred to it.
    void run_deferred() { deferred_.run(); }

    const std::vector<std::filesystem::path>& search_path() const { return search_path_; }
    /// The number of a folder, and the folder of a number.
    t_folder folder_number(const std::filesystem::path& folder);
    const std::filesystem::path& folder(t_folder number) const { return folders_.at(number); }

private:
    friend void setup(t_class**, const char*, Method, Method, size_t);
    friend void addmess(Method, const char*, Arguments);
    friend void z_add_signalmethod();
    friend void defer_low(t_object*, Method, t_symbol*, Atoms);
    friend void defer(t_object*, Method, t_symbol*, Atoms);
    friend bool sys_getdspstate();

    std::thread::id main_thread_ = std::this_thread::get_id();
    std::vector<std::filesystem::path> search_path_;
    std::vector<std::filesystem::path> folders_ = {"."};
    std::deque<t_class> classes_;
    std::vector<std::unique_ptr<Box>> boxes_;
    DeferredCalls deferred_;
    bool dsp_on_ = false;
};

}  // namespace murvo::max
