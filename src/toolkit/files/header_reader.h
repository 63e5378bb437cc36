// Reads the headers of WAV, SND, AIFF and MAT files. It prints nothing and keeps no state, and any bytes
// are safe to give it.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "toolkit/files/sample_layout.h"

namespace murvo::zil {

/// What a header says. There is at least one frame and one channel.
struct SoundHeader {
    SampleLayout layout;
    uint64_t frames = 0;
    /// Of `frames`, those that lie inside the file. A file that was cut short holds fewer than it announces.
    uint64_t framesPresent = 0;
    uint64_t dataStart = 0;  ///< byte offset of the first sample
    double rate = 0.0;       ///< frames per second
};

/// Why a file cannot be played, in words for the user.
struct SoundFileError : std::runtime_error {
    using runtime_error::runtime_error;
};

/// Tells the format from the content. With `raw`, or when it is none of the four, the file counts as
/// big-endian 16-bit mono at 22050 Hz. `name` serves only the text of a `SoundFileError`.
SoundHeader read_sound_header(std::istream& file, const std::string& name, bool raw = false);

}  // namespace murvo::zil
