// Records samples into a sound file.
//
// A writer belongs to the audio thread, but `zil_detach` may close its file from any other at any moment.
// A tick takes no lock for that: it fills the next frame of the buffer and then publishes the count, so
// whoever closes the file finds every frame below the count complete. All else is under the mutex.
#pragma once

#include <algorithm>
#include <atomic>
#include <ctime>
#include <optional>

#include "base/util_thread.h"
#include "toolkit/files/recording.h"

namespace murvo::zil {

class WvOut {
public:
    using enum FileType;

    WvOut() = default;
    WvOut(const std::string& name, unsigned channels, FileType type, Zil::SampleFormat format);
    ~WvOut() { closeFile(); }

    /// Completes the file that is open, and starts a new one or throws `ZilError`.
    void openFile(std::string name, unsigned channels, FileType type, Zil::SampleFormat format);
    /// Writes what is buffered and completes the header.
    void closeFile();

    /// Records the sample in every channel; without a file it does nothing.
    ///
    /// A tick never throws. When the disk is full, the writer says so once and completes the file.
    void tick(double sample) {
        addFrame([&](double* frame) { std::fill_n(frame, channelCount_, sample); });
    }
    void tick(const double* samples, unsigned count);
    /// Records `count` frames, channels interleaved.
    void tickFrame(const double* frames, unsigned count);

    /// The name as it was given to the last open; empty once the file is closed.
    std::string getFileName() const;
    uint64_t getFrames() const;
    /// In seconds.
    double getTime() const { return getFrames() / Zil::srate; }

private:
    friend class WriterRegistry;

    template <class Fill>
    void addFrame(Fill fill) {
        if (!open_.load(std::memory_order_relaxed)) return;
        const size_t frames = bufferedFrames_.load(std::memory_order_relaxed);
        fill(&frameBuffer_[frames * channelCount_]);
        bufferedFrames_.store(frames + 1, std::memory_order_release);
        if (frames + 1 == Recording::kBlockFrames) writeBlock();
    }

    void writeBlock();
    /// The part of closing that any thread may do.
    void completeFile();
    // With the mutex held.
    bool writeBuffered();
    void dropRecording();

    std::atomic<bool> open_ = false;
    std::atomic<size_t> bufferedFrames_ = 0;
    size_t channelCount_ = 0;
    std::vector<double> frameBuffer_;

    mutable XMutex mutex_;
    std::optional<Recording> recording_;
    std::string fileName_;
};

/// A name like "prefix(Thu Dec 21 03h40m12 2023).wav" for the local time `when`. It never names a file that
/// exists: a second recording of the same second gets "-2" before its extension.
std::string automatic_file_name(const std::string& prefix, FileType type, std::time_t when);

/// Completes and closes the file of every writer; any thread may call it. The same happens by itself when
/// the process exits or the engine is unloaded.
bool zil_detach();

}  // namespace murvo::zil
