// A standalone host, for the tests to drive as a process. It serves commands on a free port, which it prints,
// and runs until it is killed or interrupted, or its shell is told to exit.
//
//     standalone-host [--shell | --keys] [--log=LEVEL] [--audio=clock|pull|blocking|tick]
//
// "clock" pulls blocks from a thread and needs no device. The others are the driver's three ways to a stream.
// With "--keys" standard input is the keyboard of KBHit, rather than the shell's.

#include <csignal>
#include <string_view>
#include <thread>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "host/audio/digitalio.h"
#include "host/engine.h"
#include "host/otf/otf_server.h"
#include "host/shell/murvo_console.h"
#include "host/teardown.h"
#include "lib/console/keyboard.h"

namespace murvo {
namespace {

constexpr unsigned kFrames = 256;
constexpr std::chrono::microseconds kBlockTime(1'000'000 * kFrames / 44100);

int pull_block(float* buffer, unsigned frames) {
    const EngineCall call;
    return call ? Digitalio::cb2(buffer, frames, *g_vm) : 0;
}

void pull_by_the_clock() {
    while (EngineCall()) {
        float block[2 * kFrames] = {};
        pull_block(block, kFrames);
        std::this_thread::sleep_for(kBlockTime);
    }
}

void run_blocking() {
    if (const EngineCall call; call) g_vm->run();
}

void run_and_tick() {
    while (const EngineCall call{}) {
        g_vm->run(kFrames);
        Digitalio::tick();
    }
}

void open_stream(AudioStream::Callback callback) {
    Digitalio::m_rtaudio = AudioStream::open(std::move(callback));
    if (!Digitalio::m_rtaudio) std::exit(1);
}

void start_audio(std::string_view mode) {
    if (mode == "tick") {
        Digitalio::m_use_cb = false;
        open_stream(nullptr);
    }
    start_engine({.audio = {.buffer_size = kFrames, .blocking = mode == "blocking"}, .halt = false});
    if (mode == "clock") std::thread(pull_by_the_clock).detach();
    if (mode == "tick") std::thread(run_and_tick).detach();
    if (mode == "pull") open_stream(pull_block);
    if (mode == "blocking") {
        open_stream(Digitalio::cb);
        std::thread(run_blocking).detach();
    }
}

void start_shell() {
    g_shell = new Murvo_Shell;
    g_shell->init(g_vm, std::make_unique<Murvo_Console>());
    std::thread([] {
        shell_cb(*g_shell);
        if (const EngineCall call; call && !g_vm->is_running()) kill(getpid(), SIGUSR1);
    }).detach();
}

}  // namespace
}  // namespace murvo

int main(int argc, char** argv) {
    using namespace murvo;

    // Blocked before any thread starts, so that all inherit it. SIGUSR1 is the shell's request to leave.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    bool shell = false, keys = false;
    std::string_view audio = "clock";
    for (const std::string_view option : std::span(argv + 1, argc - 1)) {
        const std::string_view value = option.substr(option.find('=') + 1);
        if (option == "--shell") shell = true;
        if (option == "--keys") keys = true;
        if (option.starts_with("--audio=")) audio = value;
        if (option.starts_with("--log=")) EM_setlog(leading_number(std::string(value)).value_or(LOG_CORE));
    }

    // A script that spins at real-time priority would take a core from the other tests.
    Murvo_VM::our_priority = std::numeric_limits<int32_t>::max();
    g_port = 0;
    if (!otf_start_server()) return 1;
    start_audio(audio);
    if (keys && !KBHitManager::init()) return 1;
    // Before the shell's first prompt, so that a driver that waits for this line misses none of the shell's.
    print_out("serving on port %d.\n", g_port);
    if (const EngineCall call; call && shell) start_shell();

    int received;
    sigwait(&signals, &received);
    if (received == SIGINT) signal_int(received);
}
