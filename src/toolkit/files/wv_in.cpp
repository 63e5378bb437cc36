/*
 * Loads a table or a file into the reader and computes the frames that come from a file. openFile
 * picks the source, then sets gain, position and rate for it. Table frames are worked out inline
 * in the header, while file frames pass through produceFileFrame, which asks FileFrames to hold
 * the needed frames before reading them. lastOutput_ carries the mean of the channels, and
 * lastFrameData_ the separate channels of a file.
 */
#include "toolkit/files/wv_in.h"

#include <algorithm>

#include "base/file_access.h"
#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "toolkit/files/file_frames.h"

namespace murvo::zil {

namespace {

constexpr char kPrefix[] = "[murvo](via WvIn): ";

void fail(const std::string& reason, ZilError::TYPE type = ZilError::FILE_FAULT) {
    Zil::handleError(kPrefix + reason, type);
}

}  // namespace

WvIn::WvIn() = default;
WvIn::WvIn(WvIn&&) noexcept = default;
WvIn& WvIn::operator=(WvIn&&) noexcept = default;
WvIn::~WvIn() = default;

WvIn::WvIn(const std::string& path, bool raw, bool doNormalize, bool generate) {
    openFile(path, raw, doNormalize, generate);
}

void WvIn::openFile(std::string path, bool raw, bool doNormalize, bool generate) {
    pathString_ = std::move(path);
    // Set before loading, so that a load that throws leaves the reader finished; reset() clears it
    // once the new data is in place.
    finished_ = true;
    if (generate && pathString_.find("special:") != std::string::npos) {
        loadTable();
    } else {
        loadFile(raw);
    }
    gain_ = 1.0;
    if (doNormalize) normalize();
    reset();
    // Must follow reset(), as setRate looks at the position. A 22050 Hz source at an engine rate
    // of 44100 gets a step of 0.5, which also turns interpolation on.
    setRate(fileRate_ / Zil::srate);
}

void WvIn::loadTable() {
    const WaveTable* table = find_wave_table(pathString_);
    if (!table) return fail("Error reading file (" + pathString_ + ").");
    file_.reset();
    table_ = table;
    tableSamples_ = table->samples.data();
    fileFrames_ = table->frames();
    fileRate_ = table->rate;
}

void WvIn::loadFile(bool raw) {
    std::ifstream stream;
    if (!may_block(pathString_)) stream.open(pathString_, std::ios::binary);
    if (!stream.is_open()) {
        return fail("Could not open or find file (" + pathString_ + ").", ZilError::FILE_MISSING);
    }
    try {
        // loops() is virtual, so a derived class gets its own answer only if it calls openFile
        // from its own constructor body or later, as WaveLoop does.
        const auto guard = loops() ? FileFrames::Guard::kFirstFrame : FileFrames::Guard::kLastFrame;
        auto file = std::make_unique<FileFrames>(std::move(stream), pathString_, raw, guard);
        // The steps that can throw come before file_ is replaced, so a failure keeps the old data.
        lastFrameData_.resize(file->header().layout.channels);
        file_ = std::move(file);
    } catch (const SoundFileError& error) {
        return fail(error.what());
    } catch (const std::bad_alloc&) {
        return fail(FileFrames::kUnreadableData);
    }
    table_ = nullptr;
    tableSamples_ = nullptr;
    fileFrames_ = file_->header().frames;
    fileRate_ = file_->header().rate;
}

void WvIn::closeFile() {
    if (file_) file_->close();
    finished_ = true;
    pathString_.clear();
}

void WvIn::produceFileFrame(long index, double fraction) {
    lastOutput_ = 0.0;
    if (!file_) return;
    try {
        file_->hold(index);
    } catch (const SoundFileError& error) {
        print_err("%s%s\n", kPrefix, error.what());
        file_.reset();
        // With no frames left, the next moveTo marks the reader finished, and isLoaded() turns
        // false.
        fileFrames_ = 0.0;
        return;
    }
    for (size_t channel = 0; channel < lastFrameData_.size(); ++channel) {
        double sample = file_->sample(index, channel);
        if (fraction != 0) sample += fraction * (file_->sample(index + 1, channel) - sample);
        lastOutput_ += lastFrameData_[channel] = gain_ * sample;
    }
    lastOutput_ /= lastFrameData_.size();
}

// getChannels() is the size of this span: the file's channel count, 1 for a table, 0 with nothing
// loaded.
std::span<const double> WvIn::lastFrame() const {
    if (file_) return lastFrameData_;
    return {&lastOutput_, table_ ? 1u : 0u};
}

std::span<const double> WvIn::tickFrame() {
    tick();
    return lastFrame();
}

double* WvIn::tickFrame(double* frames, unsigned count) {
    const size_t channels = getChannels();
    // If the file is unloaded midway, tickFrame() returns an empty span and the remaining frames
    // keep these zeros.
    std::fill_n(frames, count * channels, 0.0);
    for (unsigned i = 0; i < count; ++i) std::ranges::copy(tickFrame(), frames + i * channels);
    return frames;
}

void WvIn::addTime(double frames) {
    moveTo(limit(position_ + frames, 0.0, fileFrames_));
}

void WvIn::reset() {
    position_ = lastOutput_ = 0.0;
    std::ranges::fill(lastFrameData_, 0.0);
    finished_ = false;
}

void WvIn::normalize(double peak) {
    const double largest = table_ ? table_->peak : file_ ? file_->peak() : 0.0;
    // Silent data has a peak of 0 and keeps its gain, which avoids a division by zero.
    if (largest > 0) gain_ = peak / largest;
}

}  // namespace murvo::zil
