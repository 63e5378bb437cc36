/*
 * Opens an RtAudio stream and moves one block each way whenever the device calls `exchange` on its
 * own thread. With a callback, the block is worked on in place during that call. Without one,
 * `tick` offers a block, `exchange` claims it, swaps the samples and releases the semaphore that
 * `tick` waits on. The offer flag and the semaphore alone decide which thread may touch the
 * vectors, so the host must leave them be while `tick` runs.
 */
#include "host/audio/audio_stream.h"

#include <RtAudio.h>

#include <algorithm>
#include <tuple>

#include "base/murvo_errmsg.h"
#include "host/audio/digitalio.h"

namespace murvo {
namespace {

/// A device that asks for no block in this time has stalled.
constexpr std::chrono::seconds kLongestTick(2);

// True only on the device's thread while it runs the callback, which lets the destructor tell
// whether it was reached from there.
thread_local bool g_in_callback = false;

size_t block_samples(unsigned channels) {
    return size_t{Digitalio::m_buffer_size} * channels;
}

}  // namespace

std::unique_ptr<AudioStream> AudioStream::open(Callback callback) {
    try {
        std::unique_ptr<AudioStream> stream(new AudioStream(std::move(callback)));
        stream->start();
        return stream;
    } catch (const RtAudioError& error) {
        EM_error2(0, "%s", error.what());
        return nullptr;
    }
}

// `input_` fits the wider side because a callback leaves its output there: 256 frames with 1 input
// and 2 outputs make 256 input samples, but 512 in the vector.
AudioStream::AudioStream(Callback callback)
    : callback_(std::move(callback)),
      frames_(Digitalio::m_buffer_size),
      input_samples_(block_samples(Digitalio::m_num_channels_in)),
      input_(block_samples(std::max(Digitalio::m_num_channels_in, Digitalio::m_num_channels_out))),
      output_(block_samples(Digitalio::m_num_channels_out)),
      device_(std::make_unique<RtAudio>()) {}

AudioStream::~AudioStream() {
    // Only a callback that ends the process gets here. Closing the device would wait for it to return.
    if (g_in_callback) {
        std::ignore = device_.release();
    } else {
        stop();
    }
}

void AudioStream::start() {
    RtAudio::StreamParameters out, in;
    out.deviceId = Digitalio::m_dac_n ? Digitalio::m_dac_n - 1 : device_->getDefaultOutputDevice();
    out.nChannels = Digitalio::m_num_channels_out;
    in.deviceId = Digitalio::m_adc_n ? Digitalio::m_adc_n - 1 : device_->getDefaultInputDevice();
    in.nChannels = Digitalio::m_num_channels_in;
    RtAudio::StreamOptions options;
    options.numberOfBuffers = Digitalio::m_num_buffers;
    options.streamName = "murvo";

    const RtAudioCallback on_block = [](void* output, void* input, unsigned, double,
                                        RtAudioStreamStatus status, void* self) {
        if (status & RTAUDIO_INPUT_OVERFLOW) Digitalio::note_overrun(true);
        if (status & RTAUDIO_OUTPUT_UNDERFLOW) Digitalio::note_overrun(false);
        static_cast<AudioStream*>(self)->exchange(static_cast<float*>(output), static_cast<float*>(input));
        return 0;
    };
    unsigned frames = frames_;
    device_->openStream(out.nChannels ? &out : nullptr, in.nChannels ? &in : nullptr, RTAUDIO_FLOAT32,
                        Digitalio::m_sampling_rate, &frames, on_block, this, &options);
    // RtAudio may change the frame count it was asked for. The vectors are already sized and
    // `exchange` copies fixed amounts, so another count is refused.
    if (frames != frames_) {
        throw RtAudioError("the audio device needs a buffer size of " + std::to_string(frames));
    }
    device_->startStream();
}

bool AudioStream::stop() {
    try {
        // With JACK, `stopStream` waits for a signal that it can miss.
        if (device_->isStreamRunning()) device_->abortStream();
        return true;
    } catch (const RtAudioError&) {
        return false;
    }
}

bool AudioStream::tick() {
    if (callback_ || !device_->isStreamRunning()) return false;
    block_offered_ = true;
    if (block_taken_.try_acquire_for(kLongestTick)) return true;
    // Withdraws the offer. If it was still standing, the device never came. If not, a release is
    // on its way and must be used up here, or the next `tick` would return at once.
    if (block_offered_.exchange(false)) return false;
    // The device began on the block just as the time ran out.
    block_taken_.acquire();
    return true;
}

void AudioStream::exchange(float* out, const float* in) {
    if (callback_) {
        std::copy_n(in, input_samples_, input_.begin());
        g_in_callback = true;
        callback_(input_.data(), frames_);
        g_in_callback = false;
        std::copy_n(input_.begin(), output_.size(), out);
    } else if (block_offered_.exchange(false)) {
        std::copy_n(in, input_samples_, input_.begin());
        std::ranges::copy(output_, out);
        // Comes after both copies, since it lets `tick` return and the host reuse the vectors.
        block_taken_.release();
    } else {
        std::fill_n(out, output_.size(), 0);
    }
}

}  // namespace murvo
