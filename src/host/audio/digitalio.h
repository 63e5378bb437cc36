// The audio driver: one block of input and one of output between the outside and the machine.
//
// Blocks move in one of three ways:
//   - The host pulls: `cb2` runs the machine for each block, on the host's audio thread. Max does this.
//   - The machine blocks: it runs on a thread of its own and trades blocks with a stream's callback, `cb`.
//   - The host ticks: with `m_use_cb` off the machine fills the stream's own block, and `tick` plays it.
// The driver opens no stream. A standalone host that wants one puts it in `m_rtaudio`.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/audio/audio_stream.h"
#include "host/audio/tick.h"

namespace murvo {

class DigitalIn;
class DigitalOut;
class Murvo_VM;

class Digitalio {
public:
    /// Makes the blocks for the settings below. False when that has been done already.
    static bool initialize(bool blocking);
    static bool start();
    static bool stop();
    static void shutdown();

    // `buffer` holds interleaved input on entry and output on return, and has room for the wider of them.
    /// Runs the machine for any number of frames. The first call only gives silence.
    static int cb2(float* buffer, unsigned frames, Murvo_VM& vm);
    /// Takes one block from a blocking machine.
    static int cb(float* buffer, unsigned frames);
    /// Plays and records one block of a stream without a callback.
    static bool tick();
    /// The device has lost input or run out of output. Many of these make `cb2` skip a block to catch up.
    static void note_overrun(bool input);

    /// Lists the audio devices.
    static void probe();

    static bool watchdog_start();
    static bool watchdog_stop();

    static inline unsigned m_num_channels_out = 2;
    static inline unsigned m_num_channels_in = 2;
    static inline unsigned m_sampling_rate = 44100;
    static inline unsigned m_bps = 16;
    /// Frames in a block.
    static inline unsigned m_buffer_size = 256;
    static inline unsigned m_num_buffers = 8;
    static inline unsigned m_dac_n = 0;
    static inline unsigned m_adc_n = 0;
    /// Whether the blocks are the driver's own, and not the stream's.
    static inline bool m_use_cb = true;
    static inline bool m_block = true;
    static inline std::unique_ptr<AudioStream> m_rtaudio;
    /// Where a host may have a copy of each block.
    static inline float* m_extern_in = nullptr;
    static inline float* m_extern_out = nullptr;

    static inline bool m_init = false;
    static inline bool m_start = false;
    /// The machine has been stopped, and the output is silence from now on.
    static inline std::atomic<bool> m_end = false;
    static inline std::atomic<unsigned> m_xrun = 0;
    static inline unsigned m_tick_count = 0;
    /// Callbacks seen, as far as the start of the sound depends on them.
    static inline unsigned m_go = 0;

    static inline std::vector<float> m_buffer_out;
    static inline std::vector<float> m_buffer_in;
    // With a blocking machine, a block belongs to its reader while its flag is set, else to its writer.
    static inline std::atomic<bool> m_out_ready = false;
    static inline std::atomic<bool> m_in_ready = false;
    static inline DigitalOut* m_write_ptr = nullptr;
    static inline DigitalIn* m_read_ptr = nullptr;

private:
    static void pull_block(std::span<const float> in, std::span<float> out, unsigned frames, Murvo_VM& vm);
    static void deliver(std::span<float> out);
};

/// The machine's place in the output block. A count of 0 samples stands for one frame.
class DigitalOut final : public TickOut {
public:
    bool initialize();
    bool start() { return Digitalio::start(); }
    bool stop();
    void cleanup() {}

    bool tick_out(float sample) override { return tick_out(&sample, 1); }
    bool tick_out(float left, float right) override {
        const float pair[] = {left, right};
        if (unwritten_.size() < 2) [[unlikely]] {
            return tick_out(pair, 2);
        }
        unwritten_[0] = left;
        unwritten_[1] = right;
        unwritten_ = unwritten_.subspan(2);
        return true;
    }
    bool tick_out(const float* samples, size_t count) override;

    /// Hands the block over, waiting for it to be played when blocking, and begins the next.
    bool render();
    void rewind() { unwritten_ = block_; }
    size_t written() const { return block_.size() - unwritten_.size(); }

private:
    std::span<float> block_, unwritten_;
};

/// The machine's place in its own copy of the input block. A count of 0 samples stands for one frame.
class DigitalIn final : public TickIn {
public:
    bool initialize();
    bool start() { return Digitalio::start(); }
    bool stop();
    void cleanup() {}

    bool tick_in(float* sample) override { return tick_in(sample, 1); }
    bool tick_in(float* left, float* right) override {
        if (unread_.size() < 2) [[unlikely]] {
            return tick_in(left) && tick_in(right);
        }
        *left = unread_[0];
        *right = unread_[1];
        unread_ = unread_.subspan(2);
        return true;
    }
    bool tick_in(float* samples, size_t count) override;

    /// Fetches the next block. When blocking it waits a moment for one, and else repeats the last.
    bool capture();

private:
    std::vector<float> block_;
    std::span<const float> source_, unread_;
};

}  // namespace murvo
