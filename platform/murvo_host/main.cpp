// murvo-host: runs the murvo~ external without Max. This is the main thread, which takes turns between
// standard input and the deferred calls.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "platform/murvo_host/audio_thread.h"
#include "platform/murvo_host/patch.h"

namespace murvo::max {
namespace {

using namespace std::chrono_literals;

constexpr auto kTurnTime = 5ms;
/// How long a rendering waits for more of its piped messages before it begins.
constexpr auto kQuietInputTime = 200ms;
constexpr unsigned kSecondsToStop = 10;
constexpr int kStatusOfSignals = 128;

std::atomic<int> g_interrupt = 0;

void handle_signals() {
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(number, [](int received) { g_interrupt = received; });
    }
    std::signal(SIGALRM, [](int) {
        constexpr std::string_view kLine = "murvo-host: a script never lets time pass; giving up on it\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine.data(), kLine.size());
        _exit(EXIT_FAILURE);
    });
    // Neither a reader that has gone nor being put in the background may stop the sound.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
}

/// Hands the lines of standard input to the patch.
class InputLines {
public:
    explicit InputLines(Patch& patch) : patch_(patch) {}

    /// Waits no longer than this for input. False when none came.
    bool serve(std::chrono::milliseconds time) {
        if (poll(&input_, 1, static_cast<int>(time.count())) <= 0) return false;
        char bytes[4096];
        const ssize_t count = read(input_.fd, bytes, sizeof bytes);
        if (count <= 0) input_.fd = -1;
        unread_ += count > 0 ? std::string_view(bytes, count) : "\n";
        for (size_t end; (end = unread_.find('\n')) != std::string::npos; unread_.erase(0, end + 1)) {
            patch_.command(std::string_view(unread_).substr(0, end));
        }
        return count > 0;
    }

private:
    Patch& patch_;
    /// A negative descriptor, after the end of the input, makes `poll` sleep.
    pollfd input_{STDIN_FILENO, POLLIN, 0};
    std::string unread_;
};

int run(Options options) {
    std::optional<InputFile> input;
    if (options.in) {
        const int rate = input.emplace(*options.in).rate();
        if (options.rate.value_or(rate) != rate) throw Failure(*options.in + " has a rate other than --rate");
        options.rate = rate;
    }
    Patch patch(options);
    auto audio = (options.out ? make_rendering : open_sound_device)(options, input ? &*input : nullptr);
    patch.start(audio->rate(), input || !options.out);

    InputLines lines(patch);
    if (options.out && !isatty(STDIN_FILENO)) {
        while (!g_interrupt && lines.serve(kQuietInputTime)) continue;
    }
    audio->start(patch.box());
    while (!g_interrupt && !audio->finished()) {
        lines.serve(kTurnTime);
        patch.run_deferred();
    }
    alarm(kSecondsToStop);
    audio.reset();
    alarm(0);
    patch.run_deferred();

    // An interrupt is how playing ends, but it leaves a rendering shorter than was asked for.
    if (options.out && g_interrupt) return kStatusOfSignals + g_interrupt;
    return patch.failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace
}  // namespace murvo::max

int main(int argc, char** argv) try {
    using namespace murvo::max;
    const Options options(std::span(argv, argc).subspan(1));
    if (options.help) {
        murvo::print_out("%s", kHelp);
        return EXIT_SUCCESS;
    }
    handle_signals();
    return run(options);
} catch (const std::exception& failure) {
    murvo::print_err("murvo-host: %s\n", failure.what());
    return EXIT_FAILURE;
}
