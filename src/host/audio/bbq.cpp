#include "host/audio/bbq.h"

#include <utility>

namespace murvo {

void BBQ::set_inouts(unsigned adc, unsigned dac) {
    Digitalio::m_adc_n = adc;
    Digitalio::m_dac_n = dac;
}

void BBQ::set_chans(unsigned in, unsigned out) {
    Digitalio::m_num_channels_in = in;
    Digitalio::m_num_channels_out = out;
}

bool BBQ::initialize(bool blocking) {
    if (!Digitalio::initialize(blocking)) return false;
    return owns_driver_ = true;
}

void BBQ::shutdown() {
    if (std::exchange(owns_driver_, false)) Digitalio::shutdown();
}

void BBQ::configure(const Audio_Settings& settings) {
    // A driver in use keeps the sizes that its blocks were made for; `open` will be refused.
    if (Digitalio::m_init) return;
    set_srate(settings.srate);
    set_bufsize(settings.buffer_size);
    set_numbufs(settings.num_buffers);
    set_inouts(settings.adc, settings.dac);
    set_chans(settings.adc_channels, settings.dac_channels);
    blocking_ = settings.realtime && settings.blocking;
}

void BBQ::start() {
    digital_out_.start();
    digital_in_.start();
}

void BBQ::close() {
    digital_out_.cleanup();
    digital_in_.cleanup();
    shutdown();
}

// While a shred wakes at every sample, frames come one at a time: a pair is cheaper than a block copy.

void BBQ::read(float* interleaved, size_t frames) {
    const size_t count = frames * Digitalio::m_num_channels_in;
    if (count == 2) {
        digital_in_.tick_in(interleaved, interleaved + 1);
    } else if (count > 0) {
        digital_in_.tick_in(interleaved, count);
    }
}

void BBQ::write(const float* interleaved, size_t frames) {
    const size_t count = frames * Digitalio::m_num_channels_out;
    if (count == 2) {
        digital_out_.tick_out(interleaved[0], interleaved[1]);
    } else if (count > 0) {
        digital_out_.tick_out(interleaved, count);
    }
}

}  // namespace murvo
