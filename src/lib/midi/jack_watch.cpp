#include "lib/midi/jack_watch.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

namespace murvo {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestTurn = 1s;

/// RtMidi's queue has 16 KB, and a message takes its three bytes and four for their number.
constexpr int kQueuedMessages = 2300;

}  // namespace

std::shared_ptr<JackWatch> JackWatch::of_server() {
    static std::weak_ptr<JackWatch> shared;
    if (auto watch = shared.lock(); watch && !watch->lost()) return watch;
    auto watch = std::make_shared<JackWatch>();
    if (!watch->start()) watch->lost_ = true;
    shared = watch;
    return watch;
}

bool JackWatch::start() {
    client_ = jack_client_open("Murvo MIDI watch", JackNoStartServer, nullptr);
    if (!client_) return false;
    const auto count_cycle = [](jack_nframes_t, void* self) {
        ++static_cast<JackWatch*>(self)->cycles_;
        return 0;
    };
    const auto note_loss = [](void* self) { static_cast<JackWatch*>(self)->lost_ = true; };
    jack_set_process_callback(client_, count_cycle, this);
    jack_on_shutdown(client_, note_loss, this);
    return jack_activate(client_) == 0;
}

JackWatch::~JackWatch() {
    if (client_ && !lost()) jack_client_close(client_);
}

bool JackWatch::wait_full_turn() const {
    const uint64_t wanted = cycles() + kFullTurn;
    const auto deadline = std::chrono::steady_clock::now() + kLongestTurn;
    while (cycles() < wanted) {
        if (lost() || std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool JackBacklog::admit(uint64_t cycle) {
    const size_t passed = std::min<uint64_t>(cycle - latest_cycle_, sent_.size());
    std::shift_right(sent_.begin(), sent_.end(), passed);
    std::fill_n(sent_.begin(), passed, 0);
    latest_cycle_ = cycle;

    if (std::reduce(sent_.begin(), sent_.end()) >= kQueuedMessages) return false;
    ++sent_.front();
    return true;
}

}  // namespace murvo
