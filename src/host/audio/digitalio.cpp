/*
 * Carries blocks of samples between a host or device and the virtual machine.
 * `Digitalio::initialize` makes the blocks, then `DigitalOut` and `DigitalIn` attach to them and
 * publish themselves for `cb2`. When the host pulls, `pull_block` stores the input, runs the
 * machine and delivers its output within one call. When the machine blocks, `cb` and the machine's
 * thread pass blocks through `m_in_ready` and `m_out_ready`, with `render` and `capture` as the
 * machine's side of that handshake. The driver's state is static, so a process has one driver.
 */
#include "host/audio/digitalio.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/murvo_errmsg.h"
#include "host/audio/watchdog.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

// With at most 20 polls, `becomes_set` sleeps for about 5 ms before it gives up.
constexpr std::chrono::microseconds kPollTime(250);
constexpr int kMostPolls = 20;

// Each overrun adds 2 and each block that is run takes 1 off. Three in a row make 6, which is over
// the limit: `pull_block` then skips the machine, halves the count to 3 and plays the previous
// block again.
constexpr unsigned kXrunPenalty = 2;
constexpr unsigned kMostXruns = 5;

// Values of `m_go` for a stream's callback: the first two are always silent, and the warm-up ends with the
// machine's first block or at the fiftieth.
constexpr unsigned kSilentCallbacks = 2;
constexpr unsigned kFirstBlock = 50;

/// Gives the other side of the handshake a moment to set its flag.
bool becomes_set(const std::atomic<bool>& flag) {
    for (int polls = 0; polls < kMostPolls && !flag; ++polls) std::this_thread::sleep_for(kPollTime);
    return flag;
}

void copy_if_wanted(std::span<const float> block, float* destination) {
    if (destination) std::ranges::copy(block, destination);
}

void fade_in(std::span<float> block) {
    for (size_t i = 0; i < block.size(); ++i) block[i] *= static_cast<float>(i) / block.size();
}

}  // namespace

bool Digitalio::initialize(bool blocking) {
    if (m_init) return false;
    m_start = m_end = false;
    m_tick_count = m_go = 0;
    m_block = blocking;
    if (m_use_cb) {
        const unsigned channels = std::max(m_num_channels_in, m_num_channels_out);
        EM_log(LOG_SEVERE, "allocating buffers for %d x %d samples...", m_buffer_size, channels);
        m_buffer_in.assign(size_t{m_buffer_size} * channels, 0);
        m_buffer_out.assign(size_t{m_buffer_size} * channels, 0);
    }
    m_in_ready = m_out_ready = false;
    return m_init = true;
}

bool Digitalio::start() {
    return m_start = true;
}

bool Digitalio::stop() {
    if (m_start && m_rtaudio && !m_rtaudio->stop()) return false;
    m_start = false;
    return true;
}

void Digitalio::shutdown() {
    if (!m_init) return;
    // The stream goes first, so that a callback of its own cannot reach the pointers and blocks
    // dropped below.
    m_rtaudio.reset();
    watchdog_stop();
    m_init = m_start = false;
    m_write_ptr = nullptr;
    m_read_ptr = nullptr;
    m_buffer_in = std::vector<float>();
    m_buffer_out = std::vector<float>();
}

int Digitalio::cb2(float* buffer, unsigned frames, Murvo_VM& vm) {
    const size_t ins = m_num_channels_in, outs = m_num_channels_out;
    // When no priorities are wanted, `m_go` stays 0 and the machine runs from the first call.
    if (m_go == 0 && priorities_wanted()) {
        m_go = 1;
        std::fill_n(buffer, frames * outs, 0);
        watch_this_thread();
        return 0;
    }

    // A long call is served block by block. Narrow input moves to the buffer's end, out of the output's way.
    float* input = buffer;
    // With 4 frames, 1 input and 2 outputs, the input moves to samples 4 to 7. Output then never
    // overtakes unread input: after 2 frames it has filled samples 0 to 3, and the next input is
    // at 6. Input at least as wide as the output stays ahead without a move.
    if (ins < outs) {
        input += frames * (outs - ins);
        std::memmove(input, buffer, frames * ins * sizeof(float));
    }
    for (size_t done = 0; done < frames; done += m_buffer_size) {
        const unsigned count = std::min<size_t>(frames - done, m_buffer_size);
        pull_block({input + done * ins, count * ins}, {buffer + done * outs, count * outs}, count, vm);
    }
    return 0;
}

void Digitalio::pull_block(std::span<const float> in, std::span<float> out, unsigned frames, Murvo_VM& vm) {
    std::ranges::copy(in, m_buffer_in.begin());
    copy_if_wanted(in, m_extern_in);

    if (m_xrun > kMostXruns) {
        m_xrun = m_xrun / 2;
    } else {
        feed_watchdog();
        m_read_ptr->capture();
        m_write_ptr->rewind();
        vm.run(frames);
        // A machine that halts leaves the rest of the block unwritten.
        std::ranges::fill(std::span(m_buffer_out).first(out.size()).subspan(m_write_ptr->written()), 0);
        if (m_xrun > 0) --m_xrun;
    }

    deliver(out);
    copy_if_wanted(out, m_extern_out);
}

int Digitalio::cb(float* buffer, unsigned frames) {
    // Spans the whole call, so that frames beyond one block are silenced too: of 300 frames with a
    // block of 256, the last 44 stay silent.
    std::span<float> out(buffer, size_t{frames} * m_num_channels_out);
    frames = std::min(frames, m_buffer_size);

    const std::span<const float> in(buffer, size_t{frames} * m_num_channels_in);
    copy_if_wanted(in, m_extern_in);
    // While the machine has not fetched the last input, the block still belongs to it and the new
    // input is dropped.
    if (!m_in_ready) {
        std::ranges::copy(in, m_buffer_in.begin());
        m_in_ready = true;
    }
    std::ranges::fill(out, 0);
    out = out.first(size_t{frames} * m_num_channels_out);

    if (m_go < kFirstBlock) {
        if (m_go == 0 && priorities_wanted()) Murvo_VM::set_priority(Murvo_VM::our_priority, nullptr);
        if (m_go < kSilentCallbacks || !m_out_ready) {
            feed_watchdog();
            ++m_go;
            return 0;
        }
        m_go = kFirstBlock;
    }

    // A block that misses this short wait leaves the call silent. The flag is cleared only after
    // the copy, since that lets `render` start on the block again.
    if (becomes_set(m_out_ready)) {
        feed_watchdog();
        deliver(out);
        m_out_ready = false;
        // Holds until a block has been delivered, so just the first one fades in. `m_go` is 51
        // from then on.
        if (m_go == kFirstBlock) {
            fade_in(out);
            ++m_go;
        }
    }
    copy_if_wanted(out, m_extern_out);
    return 0;
}

void Digitalio::deliver(std::span<float> out) {
    if (m_end) {
        std::ranges::fill(out, 0);
    } else {
        std::copy_n(m_buffer_out.begin(), out.size(), out.begin());
    }
}

bool Digitalio::tick() {
    if (!m_rtaudio || !m_rtaudio->tick()) return false;
    m_tick_count = 0;
    m_out_ready = m_in_ready = true;
    return true;
}

void Digitalio::note_overrun(bool input) {
    m_xrun += kXrunPenalty;
    EM_log(LOG_FINEST, "(via rtaudio): OS-X audio %s overrun detected!", input ? "input" : "output");
}

bool DigitalOut::initialize() {
    if (!Digitalio::m_use_cb && !Digitalio::m_rtaudio) return false;
    const std::span<float> buffer =
        Digitalio::m_use_cb ? Digitalio::m_buffer_out : Digitalio::m_rtaudio->output();
    block_ = buffer.first(size_t{Digitalio::m_buffer_size} * Digitalio::m_num_channels_out);
    rewind();
    Digitalio::m_write_ptr = this;
    return true;
}

bool DigitalOut::stop() {
    Digitalio::stop();
    return true;
}

bool DigitalOut::tick_out(const float* samples, size_t count) {
    if (count == 0) count = Digitalio::m_num_channels_out;
    while (count > 0) {
        // A full block is handed over only when the next sample arrives. Once the machine has been
        // stopped, `render` may return without a fresh block, and the remaining samples are
        // dropped with a result of true.
        if (unwritten_.empty()) render();
        if (unwritten_.empty()) break;
        const size_t part = std::min(count, unwritten_.size());
        std::copy_n(samples, part, unwritten_.begin());
        unwritten_ = unwritten_.subspan(part);
        samples += part;
        count -= part;
    }
    return true;
}

bool DigitalOut::render() {
    if (Digitalio::m_block) {
        Digitalio::m_out_ready = true;
        while (Digitalio::m_out_ready) {
            // The block stays with the stream, and what a stopped machine still writes is dropped.
            if (Digitalio::m_end) return true;
            std::this_thread::sleep_for(kPollTime);
        }
    }
    rewind();
    return true;
}

bool DigitalIn::initialize() {
    if (!Digitalio::m_use_cb && !Digitalio::m_rtaudio) return false;
    source_ = Digitalio::m_use_cb ? Digitalio::m_buffer_in : Digitalio::m_rtaudio->input();
    block_.assign(size_t{Digitalio::m_buffer_size} * Digitalio::m_num_channels_in, 0);
    unread_ = {};
    Digitalio::m_read_ptr = this;
    return true;
}

bool DigitalIn::stop() {
    Digitalio::stop();
    return true;
}

bool DigitalIn::tick_in(float* samples, size_t count) {
    if (count == 0) count = Digitalio::m_num_channels_in;
    // Without input channels `capture` would yield nothing forever, so an empty block has to end
    // the loop.
    while (count > 0 && !block_.empty()) {
        if (unread_.empty()) capture();
        const size_t part = std::min(count, unread_.size());
        samples = std::copy_n(unread_.begin(), part, samples);
        unread_ = unread_.subspan(part);
        count -= part;
    }
    return count == 0;
}

bool DigitalIn::capture() {
    if (!Digitalio::m_block || becomes_set(Digitalio::m_in_ready)) {
        // Copying lets `cb` refill the source while the machine reads `block_`, so the flag is
        // cleared only afterwards.
        std::copy_n(source_.begin(), block_.size(), block_.begin());
        Digitalio::m_in_ready = false;
    }
    unread_ = block_;
    return true;
}

}  // namespace murvo
