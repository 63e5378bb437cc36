// Sound files written and read by libsndfile, against which the toolkit's own are checked.
#pragma once

#include <sndfile.h>

#include "support/files.h"
#include "toolkit/signals.h"

namespace murvo::zil {

/// Samples as they are stored, unscaled and interleaved.
struct Sound {
    Signal samples;
    int channels = 1;
    int rate = 44100;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
};

inline void write_sound(const std::string& path, const Sound& sound) {
    SF_INFO info{0, sound.rate, sound.channels, sound.format, 0, 0};
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(file) << sf_strerror(nullptr);
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    sf_write_double(file, sound.samples.data(), sound.samples.size());
    sf_close(file);
}

inline Sound read_sound(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
    Sound sound{Signal(info.frames * info.channels), info.channels, info.samplerate, info.format};
    sound.samples.resize(sf_read_double(file, sound.samples.data(), sound.samples.size()));
    sf_close(file);
    return sound;
}

/// Works in a folder of its own, and keeps what is printed.
struct SoundFileTest : testing::Test {
    test::TempFolder folder;
    CapturedOutput output;
};

}  // namespace murvo::zil
