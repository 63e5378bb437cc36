// A sound file that is being written, and that can be played whenever the writing stops.
//
// Samples go straight to the system, and the header is brought up to date every few thousand frames. So
// even a host that crashes or is killed leaves a good file, short of a fifth of a second at most.
#pragma once

#include <span>
#include <vector>

#include "toolkit/files/header_writer.h"

namespace murvo::zil {

/// What messages about recording start with.
inline constexpr char kWvOutPrefix[] = "[murvo](via WvOut): ";

/// With its dot.
const char* file_extension(FileType type);

class Recording {
public:
    static constexpr size_t kBlockFrames = 1024;
    static constexpr uint64_t kFramesPerHeaderUpdate = 8192;

    /// Creates the file, or throws `ZilError`. The name gets its type's extension unless it contains it.
    Recording(const std::string& name, uint32_t channels, FileType type, Zil::SampleFormat format);
    Recording(const Recording&) = delete;
    /// Completes the header and closes the file.
    ~Recording();

    /// Appends up to `kBlockFrames` frames, channels interleaved. Integer formats clip to -1..1.
    /// False, after a message, when the disk takes no more; the frames that it did take stay in the file.
    bool writeData(std::span<const double> samples);

    uint64_t frames() const { return frames_; }

private:
    void create(const std::string& path, Zil::SampleFormat formatAsked);
    bool updateHeader();
    void reportFailure();

    FileDescription description_;
    std::vector<char> block_;
    int file_ = -1;
    size_t headerBytes_ = 0;
    uint64_t frames_ = 0;
    uint64_t framesInHeader_ = 0;
    bool failed_ = false;
};

}  // namespace murvo::zil
