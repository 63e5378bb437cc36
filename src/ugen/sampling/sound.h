// A sound in memory: a built-in table, or a file that is read at once or chunk by chunk as it is needed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ugen/sample_memory.h"

struct sf_private_tag;

namespace murvo {

/// One more frame, the guard, follows the last: silence for a file, the first sample for a table.
class Sound {
public:
    /// No sound.
    Sound() = default;
    /// A path that contains "special:" names a table. With `chunk_frames` above 0 a file stays open until
    /// all of it has been asked for. A failure prints its reason and leaves no sound.
    Sound(const std::string& path, int chunk_frames);

    explicit operator bool() const { return buffer_ != nullptr; }
    int frames() const { return num_frames_; }
    int channels() const { return num_channels_; }
    /// Hz.
    int sampleRate() const { return samplerate_; }

    /// `frame` runs from 0 to `frames()`, the guard.
    float at(int frame, int channel) {
        // Neighbouring reads mostly fall into the chunk that was looked at last, which needs no division.
        if (fd_ && !(frame >= checked_first_ && frame < checked_end_)) [[unlikely]] {
            loadChunkOf(frame);
        }
        return buffer_[frame * num_channels_ + channel];
    }

private:
    struct CloseFile {
        void operator()(sf_private_tag* file) const;
    };

    void loadTable(const std::string& path);
    bool openFile(const std::string& path);
    bool allocate(double frames, int channels, int samplerate);
    void loadChunkOf(int frame);
    /// Moves the file to `frame`, unless a seek would land elsewhere.
    bool seekTo(int frame);
    /// Reads from where the file is, which is `first`. Returns how many frames came.
    int readFrames(int first, int count);

    SampleMemory buffer_;  ///< Interleaved.
    int num_frames_ = 0;
    int num_channels_ = 0;
    int samplerate_ = 0;

    std::unique_ptr<sf_private_tag, CloseFile> fd_;
    std::string path_;
    bool in_order_ = false;  ///< Seeks cannot be trusted, so the file is only read on from its start.
    bool seek_failed_ = false;
    int frames_read_ = 0;
    int next_in_file_ = 0;  ///< The frame that the file would deliver without a seek; -1 when unknown.
    int chunk_size_ = 0;
    std::vector<bool> chunk_map_;  ///< Which chunks have been read.
    int checked_first_ = 0;        ///< The frames of the chunk that is known to be in memory.
    int checked_end_ = 0;
};

}  // namespace murvo
