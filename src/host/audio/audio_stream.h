// A stream to an audio device, for standalone hosts. RtAudio offers only a callback with separate input and
// output; this gives the driver what it works with: a callback on one buffer, or a blocking tick.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <semaphore>
#include <vector>

class RtAudio;

namespace murvo {

class AudioStream {
public:
    /// Gets interleaved input in `buffer` and leaves its output there, on the device's thread.
    using Callback = std::function<int(float* buffer, unsigned frames)>;

    /// Opens and starts a stream with the driver's settings: devices (from 1; 0 is the default), channels,
    /// rate and block size. Without a callback it is driven by `tick`. Null, after a line, on failure.
    static std::unique_ptr<AudioStream> open(Callback callback);
    ~AudioStream();

    bool stop();

    /// Waits until the device has taken `output` and filled `input`. False when it does not run.
    bool tick();
    std::vector<float>& output() { return output_; }
    std::vector<float>& input() { return input_; }

private:
    explicit AudioStream(Callback callback);
    void start();
    void exchange(float* out, const float* in);

    const Callback callback_;
    const unsigned frames_;
    const size_t input_samples_;
    /// A callback works on `input_` alone.
    std::vector<float> input_, output_;
    std::atomic<bool> block_offered_ = false;
    std::binary_semaphore block_taken_{0};
    std::unique_ptr<RtAudio> device_;
};

}  // namespace murvo
