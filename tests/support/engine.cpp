/*
 * Drives the engine through entry points looked up by name, one block at a time. The pull()
 * overloads and play_until() all come down to the pull() that takes Audio, which calls
 * exchange_block() once per block. Bangs and values pile up in bangs_ and lists_ for the object's
 * life, while printed text is filtered afresh at each request.
 */
#include "support/engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "support/files.h"

namespace murvo::test {
namespace {

constexpr int kChannels = 2;
constexpr int kMaxValuesPerBlock = 1000;

NSModule link_engine() {
    const std::string path = built("murvo-dylibs/murvodylib.so");
    const NSModule module = link_private_copy(path.c_str());
    if (!module) throw std::runtime_error("cannot link " + path);
    return module;
}

// The ending includes the newline, so a notice that is only half written stays in the output.
bool announces_our_text(std::string_view line) {
    return line.starts_with("[murvo](VM): sporking incoming shred: ") && line.ends_with("max-msp)...\n");
}

}  // namespace

float Audio::peak() const {
    float peak = 0;
    for (size_t i = 0; i < frames(); ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
}

// The entry pointers are looked up by default initializers that read options_ and module_, so both
// must stay declared before them.
Engine::Engine(const EngineOptions& options)
    : options_(options),
      module_(options.linked_in ? nullptr : link_engine()),
      block_(options.block * kChannels) {
    if (!options.start) return;
    if (symbol<int(int, int)>("murvomain")(options.block, options.rate) != 0 ||
        (options.keep_alive && !run("9999.0::second => now;"))) {
        throw std::runtime_error("the engine did not start");
    }
    exchange_block();
}

void* Engine::address_of(const std::string& name) const {
    return options_.linked_in ? dlsym(RTLD_DEFAULT, name.c_str()) : find_symbol<void>(module_, name);
}

bool Engine::run(const std::string& text) {
    return parse_score_(text.c_str()) == 0;
}

void Engine::exchange_block() {
    pull_cb2_(reinterpret_cast<char*>(block_.data()), options_.block);
    bangs_ += check_bang_();
    // The call is not told the array's size, so the constant must cover the longest list a block
    // can send.
    int values[kMaxValuesPerBlock];
    if (const int count = check_vals_(values); count > 0) {
        std::vector<float>& list = lists_.emplace_back();
        // Each int carries the bits of a float: 0x3f800000 becomes 1.0f, not a large number.
        for (int i = 0; i < count; ++i) list.push_back(std::bit_cast<float>(values[i]));
    }
}

Audio Engine::pull(const Audio& input) {
    const size_t block = options_.block;
    // Rounds up to whole blocks: 100 frames in blocks of 64 give 163 / 64 * 64 = 128, the last 28
    // padded with silence. No frames means no block is computed.
    const size_t frames = (input.frames() + block - 1) / block * block;
    Audio audio = input;
    audio.left.resize(frames);
    audio.right.resize(frames);
    for (size_t start = 0; start < frames; start += block) {
        for (size_t i = 0; i < block; ++i) {
            block_[kChannels * i] = audio.left[start + i];
            block_[kChannels * i + 1] = audio.right[start + i];
        }
        exchange_block();
        for (size_t i = 0; i < block; ++i) {
            audio.left[start + i] = block_[kChannels * i];
            audio.right[start + i] = block_[kChannels * i + 1];
        }
    }
    return audio;
}

Audio Engine::pull(size_t frames) {
    return pull(Audio{std::vector<float>(frames), std::vector<float>(frames)});
}

Audio Engine::pull_seconds(double seconds) {
    return pull(static_cast<size_t>(std::ceil(seconds * options_.rate)));
}

bool Engine::play_until(const std::function<bool()>& done, double seconds) {
    const std::chrono::duration<double> block_time(static_cast<double>(options_.block) / options_.rate);
    // Time is counted in audio pulled, not by the clock. The condition is tested before the first
    // block and again after the last, before giving up.
    for (double played = 0; !done(); played += block_time.count()) {
        if (played >= seconds) return false;
        pull(options_.block);
        // Lost time is not made up for: a burst of blocks would run ahead of threads that were held up too.
        std::this_thread::sleep_for(block_time);
    }
    return true;
}

bool Engine::play_until_printed(std::string_view text) {
    return play_until([&] { return printed(text); });
}

std::string Engine::output() const {
    const std::string all = captured_.text();
    std::string kept;
    for (std::string_view rest = all; !rest.empty();) {
        // Without a newline, find() gives npos; capping it at the size keeps the + 1 from wrapping
        // to an empty line and an endless loop. For a final "b" the length is 2, which substr()
        // cuts to 1.
        const std::string_view line = rest.substr(0, std::min(rest.find('\n'), rest.size()) + 1);
        if (!announces_our_text(line)) kept += line;
        rest.remove_prefix(line.size());
    }
    return kept;
}

bool Engine::set_inlet(int inlet, float value, int declared_inlets) {
    return symbol<int(int, float, int)>("inlet_set")(inlet, value, declared_inlets) == 1;
}

void Engine::detach() {
    // The destructor comes here too, so after an explicit detach() this is called a second time.
    if (const auto all_detach = symbol<void()>("all_detach")) all_detach();
}

}  // namespace murvo::test
