/*
 * Buffers ticked samples and hands them to a Recording in blocks, while letting another thread
 * close the file. The audio thread fills frameBuffer_ without a lock and enters writeBlock when
 * 1024 frames are there. Closing goes through completeFile, which writes the partial block and
 * destroys the Recording, and that in turn completes the header. A registry of writers lets
 * zil_detach and process exit do this for the files still open.
 */
#include "toolkit/files/wv_out.h"

#include <filesystem>
#include <set>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"

namespace murvo::zil {

/// The writers that may have an open file. Its mutex is taken before a writer's, never after; while it is
/// held, no writer in the set can be destroyed.
class WriterRegistry {
public:
    void add(WvOut* writer) {
        std::scoped_lock lock(mutex_);
        writers_.insert(writer);
    }

    void remove(WvOut* writer) {
        std::scoped_lock lock(mutex_);
        writers_.erase(writer);
    }

    void completeAll() {
        std::scoped_lock lock(mutex_);
        for (WvOut* writer : writers_) writer->completeFile();
    }

private:
    XMutex mutex_;
    std::set<WvOut*> writers_;
};

namespace {

/// Never freed: writers may be ticked or destroyed while the statics are being torn down.
WriterRegistry& g_wv() {
    static WriterRegistry& registry = *new WriterRegistry;
    return registry;
}

const struct CompleteAtExit {
    ~CompleteAtExit() { g_wv().completeAll(); }
} complete_at_exit;

// Runs before the Recording is made, because the lookup of names by file type does not check its
// index.
void check_arguments(unsigned channels, FileType type, Zil::SampleFormat sampleFormat) {
    const auto refuse = [](const std::string& reason) {
        Zil::handleError(kWvOutPrefix + reason, ZilError::BAD_ARGUMENT);
    };
    if (channels == 0) refuse("the channels argument must be greater than zero!");
    if (SampleLayout{sampleFormat}.sampleBytes() == 0) {
        refuse(format("Unknown data type specified (%u).", sampleFormat));
    }
    if (type == WvOut::WVOUT_RAW && channels != 1) {
        refuse(format("ZIL RAW files are, by definition, always monaural (channels = %u not supported)!",
                      channels));
    }
    if (type < WvOut::WVOUT_RAW || type > WvOut::WVOUT_MAT) {
        refuse(format("Unknown file type specified (%u).", static_cast<unsigned>(type)));
    }
}

}  // namespace

WvOut::WvOut(const std::string& name, unsigned channels, FileType type, Zil::SampleFormat format) : WvOut() {
    openFile(name, channels, type, format);
}

void WvOut::openFile(std::string name, unsigned channels, FileType type, Zil::SampleFormat format) {
    completeFile();
    // Done before this writer's mutex is taken, to keep the lock order registry first, writer
    // second. Adding a writer that is already in the set changes nothing.
    g_wv().add(this);

    std::scoped_lock lock(mutex_);
    fileName_ = std::move(name);
    check_arguments(channels, type, format);
    frameBuffer_.resize(Recording::kBlockFrames * channels);
    channelCount_ = channels;
    bufferedFrames_ = 0;
    recording_.emplace(fileName_, channels, type, format);
    // Comes last: if a check or the Recording throws, open_ stays false and ticks do nothing.
    open_ = true;
}

void WvOut::closeFile() {
    // completeFile has released the writer's mutex by the time remove takes the registry's.
    completeFile();
    g_wv().remove(this);
}

void WvOut::completeFile() {
    std::scoped_lock lock(mutex_);
    if (recording_) writeBuffered();
    dropRecording();
}

void WvOut::writeBlock() {
    std::scoped_lock lock(mutex_);
    if (recording_ && !writeBuffered()) dropRecording();
    // Reset even without a recording: a tick that saw open_ still true may fill the buffer after
    // another thread closed the file, and the index must stay inside it. Doing it under the same
    // lock as the write keeps completeFile from writing the block twice.
    bufferedFrames_ = 0;
}

bool WvOut::writeBuffered() {
    // Pairs with the release store in addFrame, which makes the samples below this count visible
    // to whichever thread closes the file.
    const size_t frames = bufferedFrames_.load(std::memory_order_acquire);
    return recording_->writeData({frameBuffer_.data(), frames * channelCount_});
}

void WvOut::dropRecording() {
    open_ = false;
    recording_.reset();
    fileName_.clear();
}

void WvOut::tick(const double* samples, unsigned count) {
    for (unsigned i = 0; i < count; ++i) tick(samples[i]);
}

void WvOut::tickFrame(const double* frames, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        addFrame([&](double* frame) { std::copy_n(frames + i * channelCount_, channelCount_, frame); });
    }
}

std::string WvOut::getFileName() const {
    std::scoped_lock lock(mutex_);
    return fileName_;
}

uint64_t WvOut::getFrames() const {
    std::scoped_lock lock(mutex_);
    return recording_ ? recording_->frames() + bufferedFrames_ : 0;
}

std::string automatic_file_name(const std::string& prefix, FileType type, std::time_t when) {
    char clock[26] = {};
    ctime_r(&when, clock);
    // Drops the newline that ctime_r puts after its 24 characters.
    std::string stamp = std::string(clock).substr(0, 24);
    for (char unit : {'h', 'm'}) {
        // Each pass finds the first colon left, so 03:40:12 becomes 03h40:12 and then 03h40m12.
        if (const size_t colon = stamp.find(':'); colon != stamp.npos) stamp[colon] = unit;
    }

    const std::string stem = prefix + '(' + stamp + ')';
    // ".aiff" contains ".aif", so Recording adds no second extension.
    const std::string extension = type == WvOut::WVOUT_AIF ? ".aiff" : file_extension(type);
    std::string name = stem + extension;
    std::error_code ignored;
    // If the check itself fails, exists returns false and the loop ends with the current name.
    for (int take = 2; std::filesystem::exists(name, ignored); ++take)
        name = stem + '-' + itoa(take) + extension;
    return name;
}

bool zil_detach() {
    EM_log(LOG_INFO, "(via ZIL): detaching file handles...");
    g_wv().completeAll();
    return true;
}

}  // namespace murvo::zil
