// Makes the headers of the five kinds of file that the toolkit records.
#pragma once

#include <string>

#include "toolkit/files/sample_layout.h"

namespace murvo::zil {

enum class FileType : uint32_t { WVOUT_RAW = 1, WVOUT_WAV, WVOUT_SND, WVOUT_AIF, WVOUT_MAT };

/// All that a header says, but for the length.
struct FileDescription {
    FileType type;
    SampleLayout layout;
    uint32_t rate;
    std::string arrayName;  ///< of a MAT-file
};

/// Describes a file at the present sample rate. A raw file is always 16-bit and a MAT-file always 64-bit,
/// whatever `format` asks for; `name` gives a MAT-file's array its name.
FileDescription describe_file(const std::string& name, uint32_t channels, FileType type,
                              Zil::SampleFormat format);

/// The most frames that the file's 32-bit size fields can count.
uint64_t countable_frames(const FileDescription& file);

/// The header of a file that holds `frames`; its length does not depend on them. When they are more than
/// can be counted, it counts as many as it can.
std::string make_header(const FileDescription& file, uint64_t frames);

}  // namespace murvo::zil
