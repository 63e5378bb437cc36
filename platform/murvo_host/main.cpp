// murvo-host: runs the murvo~ external without Max. This is the main thread, which takes turns between
// standard input and the deferred calls.

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <thread>
#include <utility>

#include "base/murvo_errmsg.h"
#include "base/standard_input.h"
#include "platform/murvo_host/audio_thread.h"
#include "platform/murvo_host/patch.h"

namespace murvo::max {
namespace {

using namespace std::chrono_literals;

constexpr auto kTurnTime = 5ms;
/// How long a rendering waits for more of its piped messages before it begins.
constexpr auto kQuietInputTime = 200ms;
constexpr int kStatusOfSignals = 128;

std::atomic<int> g_interrupt = 0;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

/// Until the patch takes a line or runs a script there is nothing to complete, and an interrupt ends the
/// program where it stands, even where the shell that started it in the background ignores interrupts.
void end_at_interrupts() {
    for (const int number : kInterrupts) std::signal(number, SIG_DFL);
    // Neither a reader that has gone nor being put in the background may stop the sound.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTTIN, SIG_IGN);
}

/// From then on, an interrupt asks the main thread to end the program, and takes that thread out of any
/// call that waits, such as the opening of a named pipe or a write to it: the handler does not restart them.
void complete_at_interrupts() {
    struct sigaction action = {};
    action.sa_handler = [](int received) {
        int none = 0;
        g_interrupt.compare_exchange_strong(none, received);
    };
    for (const int number : kInterrupts) sigaction(number, &action, nullptr);
}

/// Hands the lines of standard input to the patch, but for those that a script has prompted for.
class InputLines {
public:
    explicit InputLines(Patch& patch) : patch_(patch) {}

    /// Waits no longer than this for input. False when none came.
    bool serve(std::chrono::milliseconds time) {
        if (poll(&input_, 1, static_cast<int>(time.count())) <= 0) return false;
        const Result last = read_on();
        if (last == Result::End) input_.fd = -1;
        if (last == Result::Byte || last == Result::End) {
            patch_.command(std::exchange(line_, {}));
            return last == Result::Byte;
        }
        // What is waiting may be a script's, or the shell's for as long as we run in the background.
        std::this_thread::sleep_for(kTurnTime);
        return last == Result::Nothing;
    }

private:
    using Result = StandardInput::Result;

    /// Adds what has come to the line. Gives `Byte` when that has ended it.
    Result read_on() {
        StandardInput input;
        for (char byte; !g_interrupt; line_ += byte) {
            const Result result = input.read(byte);
            if (result != Result::Byte || byte == '\n') return result;
        }
        return Result::Nothing;
    }

    Patch& patch_;
    /// A negative descriptor, after the end of the input, makes `poll` sleep.
    pollfd input_{STDIN_FILENO, POLLIN, 0};
    std::string line_;
};

/// A script that never lets time pass keeps the audio thread for ever, and so does a sound server that
/// stands still, or a pipe that nobody reads. Exiting without waiting for the thread has the engine stop
/// that script and complete its files.
void stop(std::unique_ptr<AudioThread> audio, const Box& box, const Options& options) {
    std::packaged_task<void()> stopping([&] { audio.reset(); });
    const std::future<void> stopped = stopping.get_future();
    std::thread(std::move(stopping)).detach();
    if (stopped.wait_for(kLongestVectorTime) == std::future_status::ready) return;
    if (!box.vector_ends_within(0ms)) {
        print_err("murvo-host: a script never lets time pass; giving up on it\n");
    } else {
        print_err("murvo-host: %s does not answer; giving up on it\n",
                  options.out ? options.out->c_str() : "the sound device");
    }
    std::exit(EXIT_FAILURE);
}

int run(Options options) {
    std::optional<InputFile> input;
    if (options.in) {
        const int rate = input.emplace(*options.in).rate();
        if (options.rate.value_or(rate) != rate) throw Failure(*options.in + " has a rate other than --rate");
        options.rate = rate;
    }
    Patch patch(options, g_interrupt);
    auto audio = (options.out ? make_rendering : open_sound_device)(options, input ? &*input : nullptr);
    patch.start(audio->rate(), input || !options.out);

    complete_at_interrupts();
    // The lines piped to a rendering come first, so that a script can find the variables that they set.
    InputLines lines(patch);
    if (options.out && !isatty(STDIN_FILENO)) {
        while (!g_interrupt && lines.serve(kQuietInputTime)) continue;
    }
    // A rendering of a script that did not run would be silence; a player can still be given another.
    if (!g_interrupt && !patch.run_file() && options.out) throw Failure(patch.shortfalls());
    audio->start(patch.box());
    while (!g_interrupt && !audio->finished()) {
        lines.serve(kTurnTime);
        patch.run_deferred();
    }
    stop(std::move(audio), patch.box(), options);
    patch.run_deferred();

    if (patch.failed()) print_err("murvo-host: %s\n", patch.shortfalls().c_str());
    // An interrupt is how playing ends, but it leaves a rendering shorter than was asked for, and it may
    // have stopped a save.
    if (g_interrupt && (options.out || patch.cut_by_interrupt())) return kStatusOfSignals + g_interrupt;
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
    end_at_interrupts();
    return run(options);
} catch (const std::exception& failure) {
    // An interrupt fails the call that it took the main thread out of, and is all there is to say.
    if (const int signal = murvo::max::g_interrupt) return murvo::max::kStatusOfSignals + signal;
    murvo::print_err("murvo-host: %s\n", failure.what());
    return EXIT_FAILURE;
}
