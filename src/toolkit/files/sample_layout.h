// How the samples of a sound file are stored.
#pragma once

#include <bit>
#include <cstddef>

#include "toolkit/zil.h"

namespace murvo::zil {

struct SampleLayout {
    Zil::SampleFormat format = Zil::ZIL_SINT16;
    std::endian order = std::endian::big;
    uint32_t channels = 1;
    /// WAV files store 8-bit samples unsigned, with 128 as zero.
    bool unsignedBytes = false;

    /// 0 when the format is none of the five.
    size_t sampleBytes() const {
        switch (format) {
        case Zil::ZIL_SINT8: return 1;
        case Zil::ZIL_SINT16: return 2;
        case Zil::ZIL_SINT32:
        case Zil::MY_FLOAT32: return 4;
        case Zil::MY_FLOAT64: return 8;
        }
        return 0;
    }
    size_t frameBytes() const { return channels * sampleBytes(); }
    bool isFloat() const { return format == Zil::MY_FLOAT32 || format == Zil::MY_FLOAT64; }
};

/// The number by which a file format names a sample format.
struct FormatCode {
    uint32_t code;
    Zil::SampleFormat format;
};

inline constexpr FormatCode kSndEncodings[] = {
    {2, Zil::ZIL_SINT8},  {3, Zil::ZIL_SINT16}, {5, Zil::ZIL_SINT32},
    {6, Zil::MY_FLOAT32}, {7, Zil::MY_FLOAT64},
};
/// The data size of an SND file that stands for "as far as the file goes".
inline constexpr uint32_t kSndUnknownSize = UINT32_MAX;

}  // namespace murvo::zil
