// The machine's audio holder: its way to the driver.
#pragma once

#include "host/audio/digitalio.h"
#include "lib/midi/midi_port_table.h"
#include "vm/frame_io.h"

namespace murvo {

class BBQ final : public Frame_IO {
public:
    // Does nothing unless this holder owns the driver, so a refused one can go without stopping
    // another's sound.
    ~BBQ() override { shutdown(); }

    void set_srate(unsigned rate) { Digitalio::m_sampling_rate = rate; }
    void set_bufsize(unsigned frames) { Digitalio::m_buffer_size = frames; }
    void set_numbufs(unsigned count) { Digitalio::m_num_buffers = count; }
    void set_inouts(unsigned adc, unsigned dac);
    void set_chans(unsigned in, unsigned out);

    // Fails while the driver is initialised, by this holder or another. Ownership is taken only on
    // success.
    bool initialize(bool blocking);
    void shutdown();

    DigitalOut& digi_out() { return digital_out_; }
    DigitalIn& digi_in() { return digital_in_; }
    MidiOut* midi_out(unsigned number) { return midi_outputs_.port(number); }
    MidiIn* midi_in(unsigned number) { return midi_inputs_.port(number); }

    void configure(const Audio_Settings& settings) override;
    bool open() override { return initialize(blocking_); }
    // Comes after `open`, because both ends attach to blocks that must exist by then.
    bool prepare() override { return digital_out_.initialize() && digital_in_.initialize(); }
    void start() override;
    // Also frees a machine that waits in `DigitalOut::render` for its block to be played.
    void end() override { Digitalio::m_end = true; }
    void close() override;
    // Without input channels nothing is read: the driver would take a count of 0 as one frame.
    void read(float* interleaved, size_t frames) override;
    void write(const float* interleaved, size_t frames) override;

private:
    DigitalOut digital_out_;
    DigitalIn digital_in_;
    MidiPortTable<MidiOut> midi_outputs_;
    MidiPortTable<MidiIn> midi_inputs_;
    bool blocking_ = false;
    /// There is one driver, and only the holder that initialised it may shut it down.
    bool owns_driver_ = false;
};

}  // namespace murvo
