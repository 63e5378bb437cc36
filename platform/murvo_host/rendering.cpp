// An audio thread that writes a file as fast as it can.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

#include "platform/murvo_host/audio_thread.h"

namespace murvo::max {
namespace {

constexpr int kDefaultRate = 44100;
constexpr double kDefaultSeconds = 10;
constexpr int kFramesPerWrite = 8192;

class Rendering : public AudioThread {
public:
    Rendering(const Options& options, InputFile* input)
        : options_(options), input_(input), rate_(options.rate.value_or(kDefaultRate)) {}

    int rate() const override { return rate_; }

    void start(Box& box) override {
        const int64_t frames = input_ && !options_.seconds
                                   ? input_->frames()
                                   : std::llround(options_.seconds.value_or(kDefaultSeconds) * rate_);
        // On the main thread, which an interrupt can take out of waiting for the reader of a named pipe.
        OutputFile output(*options_.out, rate_, frames);
        thread_ = std::jthread(
            [this, &box, frames, output = std::move(output)](const std::stop_token& stop) mutable {
                try {
                    render(box, output, frames, stop);
                } catch (const Failure&) {
                    failure_ = std::current_exception();
                }
                finished_ = true;
            });
    }

    bool finished() override {
        if (!finished_) return false;
        if (failure_) std::rethrow_exception(failure_);
        return true;
    }

private:
    void render(Box& box, OutputFile& output, int64_t frames, const std::stop_token& stop) {
        std::vector<float> vector(kChannels * options_.vector_size), unwritten;
        // An engine's first vector is silent and takes no time. Without it the file lines up with the input.
        box.process(vector);
        for (; frames > 0 && !stop.stop_requested(); frames -= options_.vector_size) {
            if (input_) input_->read(vector);
            box.process(vector);
            const int64_t wanted = std::min<int64_t>(frames, options_.vector_size);
            unwritten.insert(unwritten.end(), vector.begin(), vector.begin() + kChannels * wanted);
            if (unwritten.size() >= kChannels * kFramesPerWrite) {
                output.write(unwritten);
                unwritten.clear();
            }
        }
        output.write(unwritten);
    }

    const Options& options_;
    InputFile* input_;
    int rate_;
    std::exception_ptr failure_;
    std::atomic<bool> finished_ = false;
    std::jthread thread_;
};

}  // namespace

std::unique_ptr<AudioThread> make_rendering(const Options& options, InputFile* input) {
    return std::make_unique<Rendering>(options, input);
}

}  // namespace murvo::max
