/*
 * Decodes a whole sound file into memory as stereo floats, and sends float frames out to a 24-bit
 * WAV file, both through libsndfile. The input side does all its disk work in the constructor,
 * after which reads just copy samples. The output side opens its file in the constructor and hands
 * each block to the library as it comes. Faults leave as a thrown Failure that names the path.
 */
#include "platform/murvo_host/sound_files.h"

#include <algorithm>

#include "platform/max/box.h"
#include "platform/murvo_host/options.h"

namespace murvo::max {
namespace {

constexpr sf_count_t kFramesPerRead = 4096;
/// The sizes in a WAV file's header have 32 bits.
constexpr int64_t kBytesPerFrame = 3 * kChannels;
// The 1024 bytes held back leave room for the header. With two channels a frame takes 6 bytes, so
// the limit is 4294966272 / 6 = 715827712 frames.
constexpr int64_t kMaxWavFrames = ((int64_t{1} << 32) - 1024) / kBytesPerFrame;

}  // namespace

InputFile::InputFile(const std::string& path) {
    SF_INFO facts{};
    const SoundFile file(sf_open(path.c_str(), SFM_READ, &facts), sf_close);
    if (!file) throw Failure("cannot read " + path + ": " + sf_strerror(nullptr));
    rate_ = facts.samplerate;

    std::vector<float> block(kFramesPerRead * facts.channels);
    while (const sf_count_t count = sf_readf_float(file.get(), block.data(), kFramesPerRead)) {
        for (sf_count_t frame = 0; frame < count; ++frame) {
            for (int channel = 0; channel < kChannels; ++channel) {
                // The remainder maps a mono file's one channel to both sides, as 0 % 1 and 1 % 1
                // are both 0. Channels past the second are dropped.
                samples_.push_back(block[frame * facts.channels + channel % facts.channels]);
            }
        }
    }
}

int64_t InputFile::frames() const {
    return std::ssize(samples_) / kChannels;
}

void InputFile::read(std::span<float> frames) {
    for (float& sample : frames) sample = position_ < samples_.size() ? samples_[position_++] : 0.0f;
}

OutputFile::OutputFile(const std::string& path, int rate, int64_t frames) : path_(path) {
    if (frames > kMaxWavFrames) fail("that is too long for a WAV file");
    SF_INFO facts{};
    facts.samplerate = rate;
    facts.channels = kChannels;
    facts.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    file_.reset(sf_open(path.c_str(), SFM_WRITE, &facts));
    if (!file_) fail(sf_strerror(nullptr));
    // Without clipping, a float beyond full scale could wrap around to the opposite sign when it
    // is converted to 24 bits.
    sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_command(file_.get(), SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

void OutputFile::write(std::span<const float> frames) {
    const sf_count_t count = std::ssize(frames);
    if (sf_write_float(file_.get(), frames.data(), count) != count) fail(sf_strerror(file_.get()));
}

void OutputFile::fail(const char* reason) const {
    throw Failure("cannot write " + path_ + ": " + reason);
}

}  // namespace murvo::max
