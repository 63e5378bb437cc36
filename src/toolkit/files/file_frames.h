// The frames of a sound file that is being played.
//
// They stay in the file's own encoding and are widened one by one as they are played, so that opening a
// file costs the audio thread a single read. A very long file is held one chunk at a time.
#pragma once

#include <fstream>
#include <memory>
#include <vector>

#include "toolkit/files/header_reader.h"

namespace murvo::zil {

class FileFrames {
public:
    static constexpr uint64_t kMostFramesHeldWhole = 5'000'000;
    static constexpr uint64_t kChunkFrames = 1024;
    static constexpr char kUnreadableData[] = "Error reading file data.";

    /// The frame that follows the last one, for interpolation.
    enum class Guard { kLastFrame, kFirstFrame };

    /// Reads the header and the first frames. Throws `SoundFileError`.
    FileFrames(std::ifstream file, const std::string& name, bool raw, Guard guard);

    const SoundHeader& header() const { return header_; }
    bool chunked() const { return header_.frames > kMostFramesHeldWhole; }

    /// Makes `frame` and the one after it available. Throws `SoundFileError`.
    void hold(uint64_t frame) {
        if (frame - chunkStart_ >= bufferFrames_) readData(frame);
    }

    /// A sample of a frame that is held, unscaled.
    double sample(uint64_t frame, size_t channel) const;

    /// The largest magnitude in the file; for a chunked one, the largest that its format is meant to hold.
    double peak() const;

    /// A chunked file can give no further chunk after this.
    void close() { file_.close(); }

private:
    void readData(uint64_t frame);

    std::ifstream file_;
    SoundHeader header_;
    Guard guard_;
    std::unique_ptr<char[]> bytes_;  ///< `bufferFrames_` + 1 frames
    std::vector<char> firstFrame_;
    uint64_t chunkStart_ = 0;
    uint64_t bufferFrames_ = 0;
};

}  // namespace murvo::zil
