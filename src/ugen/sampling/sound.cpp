#include "ugen/sampling/sound.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/file_access.h"
#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "ugen/tables/sample_tables.h"

namespace murvo {

namespace {

constexpr int kSineFrames = 1024;
constexpr int kSineRate = 22050;
constexpr int kRawRate = 44100;

bool names_table(const std::string& path, std::string_view name) {
    return path.find(std::string("special:").append(name)) != std::string::npos;
}

void report_cannot_load(const std::string& path) {
    print_err("[murvo](via SndBuf): cannot load '%s'\n", path.c_str());
}

/// libsndfile 1.2 seeks in Vorbis and MPEG audio to other frames than the ones it reports, and where a Vorbis
/// seek does land right, the first frames decoded there differ from those of a read from the start.
bool seeks_exactly(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_MPEG_LAYER_I:
    case SF_FORMAT_MPEG_LAYER_II:
    case SF_FORMAT_MPEG_LAYER_III: return false;
    default: return true;
    }
}

}  // namespace

void Sound::CloseFile::operator()(SNDFILE* file) const {
    sf_close(file);
}

Sound::Sound(const std::string& path, int chunk_frames) {
    EM_log(LOG_INFO, "(sndbuf): reading '%s'...", path.c_str());
    if (names_table(path, "")) {
        loadTable(path);
        return;
    }
    if (!openFile(path)) return;
    {
        LogIndent indent;
        EM_log(LOG_INFO, "channels: %d", num_channels_);
        EM_log(LOG_INFO, "frames: %d", num_frames_);
        EM_log(LOG_INFO, "srate: %d", samplerate_);
        EM_log(LOG_INFO, "chunks: %d", chunk_frames);
    }
    if (chunk_frames > 0 && num_frames_ > 0) {
        chunk_size_ = chunk_frames;
        chunk_map_.resize((num_frames_ - 1) / chunk_size_ + 1);
    } else if (const int count = readFrames(0, num_frames_); count != num_frames_) {
        print_err("[murvo](via SndBuf): read %d rather than %d frames from %s\n", count, num_frames_,
                  path.c_str());
        fd_.reset();
    }
}

void Sound::loadTable(const std::string& path) {
    const auto fill = [this](int frames, int samplerate, auto sample) {
        if (!allocate(frames, 1, samplerate)) return;
        for (int i = 0; i < frames; ++i) buffer_[i] = sample(i);
        buffer_[frames] = buffer_[0];
    };
    const auto tables = sample_tables();
    const auto table = std::ranges::find_if(tables, [&](auto& each) { return names_table(path, each.name); });

    if (names_table(path, "sinewave")) {
        fill(kSineFrames, kSineRate, [](int i) { return std::sin(kTwoPi * i / kSineFrames); });
    } else if (table != tables.end()) {
        const TableSamples data = table->data();
        fill(data.size(), table->rate, [&](int i) { return data[i] / kTableFullScale; });
    }
    if (!buffer_) {
        num_channels_ = 1;
        report_cannot_load(path);
    }
}

bool Sound::openFile(const std::string& path) {
    if (std::error_code ignored; !std::filesystem::exists(path, ignored)) {
        print_err("[murvo](via SndBuf): cannot stat file '%s'...\n", path.c_str());
        return false;
    }
    if (may_block(path)) {
        report_cannot_load(path);
        return false;
    }
    SF_INFO info{};
    if (path.ends_with(".raw")) {
        print_err("[murvo](via SndBuf) %s :: type is '.raw'...\n    assuming 16 bit signed mono (PCM)\n",
                  path.c_str());
        info.format = SF_FORMAT_RAW | SF_FORMAT_PCM_16 | SF_ENDIAN_CPU;
        info.channels = 1;
        info.samplerate = kRawRate;
    }
    decltype(fd_) file(sf_open(path.c_str(), SFM_READ, &info));
    if (const int error = sf_error(file.get()); error || !file) {
        print_err("[murvo](via SndBuf): sndfile error '%i' opening '%s'...\n", error, path.c_str());
        print_err("[murvo](via SndBuf): (reason: %s)\n", sf_strerror(file.get()));
        return false;
    }
    if (!allocate(info.frames, info.channels, info.samplerate)) {
        report_cannot_load(path);
        return false;
    }
    fd_ = std::move(file);
    path_ = path;
    in_order_ = !seeks_exactly(info.format);
    return true;
}

bool Sound::allocate(double frames, int channels, int samplerate) {
    // The counts come from a header that may claim anything, so they are multiplied where nothing wraps.
    buffer_ = allocate_samples((frames + 1) * channels);
    if (!buffer_) return false;
    num_frames_ = static_cast<int>(frames);
    num_channels_ = channels;
    samplerate_ = samplerate;
    return true;
}

void Sound::loadChunkOf(int frame) {
    const size_t chunk = frame / chunk_size_;
    if (chunk >= chunk_map_.size()) return;
    const int first = chunk * chunk_size_;
    const int count = std::min(chunk_size_, num_frames_ - first);
    checked_first_ = first;
    checked_end_ = first + count;
    if (in_order_) {
        // Everything before the file's position is in memory, so the way to a chunk loads those on the way.
        if (const int from = next_in_file_; from < checked_end_) readFrames(from, checked_end_ - from);
        return;
    }
    // A chunk that cannot be reached now stays unread, to be tried again when it is reached again.
    if (chunk_map_[chunk] || !seekTo(first)) return;
    chunk_map_[chunk] = true;
    readFrames(first, count);
}

bool Sound::seekTo(int frame) {
    // Some encodings cannot seek, and do not need to as long as they are read in order.
    if (frame == next_in_file_) return true;
    if (sf_seek(fd_.get(), frame, SEEK_SET) == frame) {
        next_in_file_ = frame;
        return true;
    }
    next_in_file_ = -1;
    if (!seek_failed_) {
        seek_failed_ = true;
        print_err("[murvo](via SndBuf): cannot seek to frame %d of '%s'...\n", frame, path_.c_str());
    }
    return false;
}

int Sound::readFrames(int first, int count) {
    const int arrived = sf_readf_float(fd_.get(), &buffer_[first * num_channels_], count);
    next_in_file_ = first + arrived;
    frames_read_ += arrived;
    if (frames_read_ >= num_frames_) {
        EM_log(LOG_INFO, "(sndbuf): all frames read, closing file...");
        fd_.reset();
    } else if (in_order_ && arrived < count) {
        fd_.reset();  // Read in order, a file that ends early has nothing for the frames after it.
    }
    return arrived;
}

}  // namespace murvo
