// The sound files of --in and --out. All frames here are stereo and interleaved; faults are a `Failure`.
#pragma once

#include <sndfile.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace murvo::max {

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

/// Held in memory, so that the audio thread never waits for the disk. A mono file feeds both channels.
class InputFile {
public:
    explicit InputFile(const std::string& path);

    int rate() const { return rate_; }
    int64_t frames() const;
    /// The next frames, and silence after the last.
    void read(std::span<float> frames);

private:
    int rate_;
    std::vector<float> samples_;
    size_t position_ = 0;
};

/// A 24-bit WAV file. Its header is kept up to date, so it can be played however the program ends.
class OutputFile {
public:
    OutputFile(const std::string& path, int rate, int64_t frames);

    void write(std::span<const float> frames);

private:
    [[noreturn]] void fail(const char* reason) const;

    std::string path_;
    SoundFile file_{nullptr, sf_close};
};

}  // namespace murvo::max
