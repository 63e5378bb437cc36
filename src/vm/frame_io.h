// All that the machine knows of its host: where sample frames come from and go to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace murvo {

struct Audio_Settings {
    bool realtime = true;
    uint32_t srate = 44100;
    uint32_t buffer_size = 256;
    uint32_t num_buffers = 8;
    uint32_t dac = 0;  ///< output device
    uint32_t adc = 0;  ///< input device
    uint32_t dac_channels = 2;
    uint32_t adc_channels = 2;
    bool blocking = false;
};

/// The machine calls the life-cycle operations in the order in which they stand here.
class Frame_IO {
public:
    virtual ~Frame_IO() = default;

    virtual void configure(const Audio_Settings&) {}
    virtual bool open() { return true; }
    virtual bool prepare() { return true; }
    virtual void start() {}
    /// The machine has been told to stop, possibly by another thread: deliver silence from now on.
    virtual void end() {}
    virtual void close() {}

    // Runs of 1 to `kMaxRun` interleaved frames.
    virtual void read(float* interleaved, size_t frames) = 0;
    virtual void write(const float* interleaved, size_t frames) = 0;
};

}  // namespace murvo
