// The audio thread of the default sound device.

#include <RtAudio.h>
#include <alsa/error.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "base/util_thread.h"
#include "platform/murvo_host/audio_thread.h"

namespace murvo::max {
namespace {

constexpr unsigned kDeviceFrames = 256;

/// ALSA's library would write each failed look for a sound card to standard error. The one line that
/// matters comes from here.
void ignore_alsa_report(const char*, int, const char*, int, const char*, ...) {}

class SoundDevice : public AudioThread {
public:
    SoundDevice(const Options& options, InputFile* input)
        : input_(input), vector_(kChannels * options.vector_size) {
        snd_lib_error_set_handler(ignore_alsa_report);
        std::string reason = "no sound device";
        std::vector<RtAudio::Api> systems;
        RtAudio::getCompiledApi(systems);
        for (const RtAudio::Api system : systems) {
            try {
                if (open(system, options.rate)) break;
            } catch (const RtAudioError& fault) {
                reason = "cannot open the sound device (" + fault.getMessage() + ")";
            }
            audio_.reset();
        }
        if (!audio_) throw Failure(reason + "; use --out FILE.wav to render to a file instead");
        if (options.seconds) frames_left_ = std::llround(*options.seconds * rate_);
    }

    int rate() const override { return rate_; }

    void start(Box& box) override {
        box_ = &box;
        try {
            audio_->startStream();
        } catch (const RtAudioError& fault) {
            throw Failure("cannot start the sound device: " + fault.getMessage());
        }
    }

    bool finished() override {
        if (!audio_->isStreamRunning()) throw Failure("the sound device has gone");
        return frames_left_ <= 0;
    }

private:
    /// False when the sound system has no stereo output.
    bool open(RtAudio::Api system, std::optional<int> rate) {
        audio_ = std::make_unique<RtAudio>(system);
        audio_->showWarnings(false);
        const std::vector<RtAudio::DeviceInfo> devices = look_at_devices();
        if (devices.empty()) return false;
        output_device_ = default_device(devices, &RtAudio::DeviceInfo::isDefaultOutput);
        if (devices[output_device_].outputChannels < kChannels) return false;
        rate_ = rate.value_or(devices[output_device_].preferredSampleRate);

        input_device_ = default_device(devices, &RtAudio::DeviceInfo::isDefaultInput);
        const unsigned inputs = input_ ? 0 : devices[input_device_].inputChannels;
        try {
            open_stream(std::min<unsigned>(inputs, kChannels));
        } catch (const RtAudioError&) {
            // A microphone that will not open is no reason to stay silent.
            if (inputs == 0) throw;
            open_stream(0);
        }
        return true;
    }

    /// Each look at a device may cost a client of the sound system (JACK opens and closes one each time),
    /// and RtAudio finds a default device by looking at all of them again. So each is looked at once.
    std::vector<RtAudio::DeviceInfo> look_at_devices() {
        std::vector<RtAudio::DeviceInfo> devices(audio_->getDeviceCount());
        for (unsigned id = 0; id < devices.size(); ++id) devices[id] = audio_->getDeviceInfo(id);
        return devices;
    }

    /// The first device that the system calls its default, as RtAudio would choose; else the first.
    static unsigned default_device(const std::vector<RtAudio::DeviceInfo>& devices,
                                   bool RtAudio::DeviceInfo::*is_default) {
        const auto found = std::ranges::find(devices, true, is_default);
        return found == devices.end() ? 0 : static_cast<unsigned>(found - devices.begin());
    }

    void open_stream(unsigned input_channels) {
        RtAudio::StreamParameters output, input;
        output.deviceId = output_device_;
        output.nChannels = kChannels;
        input.deviceId = input_device_;
        input.nChannels = input_channels_ = input_channels;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_SCHEDULE_REALTIME;
        options.streamName = "murvo-host";
        unsigned frames = kDeviceFrames;
        audio_->openStream(&output, input_channels ? &input : nullptr, RTAUDIO_FLOAT32, rate_, &frames,
                           callback, this, &options);
    }

    static int callback(void* out, void* in, unsigned frames, double, RtAudioStreamStatus, void* self) {
        // JACK cancels the thread of a stream that closes, as when its server goes, wherever that thread is:
        // in the middle of this code or of the engine, the unwinding would end the program. So it ends once
        // the block is done.
        const CancelHold hold;
        static_cast<SoundDevice*>(self)->exchange(static_cast<float*>(out), static_cast<float*>(in), frames);
        return 0;
    }

    /// The device's blocks and the signal vectors need not fit each other: each frame of input takes the
    /// place of a computed one, and a vector is computed whenever it is full.
    void exchange(float* out, const float* in, unsigned frames) {
        for (unsigned frame = 0; frame < frames; ++frame) {
            for (unsigned channel = 0; channel < kChannels; ++channel) {
                float& sample = vector_[position_++];
                *out++ = std::clamp(sample, -1.0f, 1.0f);
                sample = input_channels_ ? in[frame * input_channels_ + channel % input_channels_] : 0.0f;
            }
            if (position_ == vector_.size()) {
                if (input_) input_->read(vector_);
                box_.load()->process(vector_);
                position_ = 0;
            }
        }
        frames_left_ -= frames;
    }

    InputFile* input_;
    std::vector<float> vector_;
    size_t position_ = 0;
    int rate_ = 0;
    unsigned output_device_ = 0, input_device_ = 0, input_channels_ = 0;
    std::atomic<Box*> box_ = nullptr;
    std::atomic<int64_t> frames_left_ = std::numeric_limits<int64_t>::max();
    /// Last, so that the stream is closed before anything that its callback uses is gone.
    std::unique_ptr<RtAudio> audio_;
};

}  // namespace

std::unique_ptr<AudioThread> open_sound_device(const Options& options, InputFile* input) {
    return std::make_unique<SoundDevice>(options, input);
}

}  // namespace murvo::max
