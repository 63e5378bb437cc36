// What the whole instrument toolkit shares: the sample rate, the sample formats, messages and errors.
//
// The toolkit's blocks are small values that nest, with inline ticks. They know nothing of the language,
// and all of them belong to the audio thread.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sample_rate.h"

namespace murvo::zil {

/// An error that has been printed already. None leaves the toolkit's bindings.
class ZilError {
public:
    enum TYPE : int32_t { NOTICE = 0, QUIET_NOTICE = 1, BAD_ARGUMENT = 2, FILE_MISSING = 3, FILE_FAULT = 5 };

    ZilError(std::string_view message, TYPE type);

    void printMessage() const;
    TYPE getType() const { return errorType_; }
    /// At most 255 characters.
    const char* getMessage() const { return messageText_; }

private:
    char messageText_[256] = {};
    TYPE errorType_;
};

class Zil {
public:
    enum SampleFormat : uint32_t {
        ZIL_SINT8 = 1,
        ZIL_SINT16 = 2,
        ZIL_SINT32 = 8,
        MY_FLOAT32 = 16,
        MY_FLOAT64 = 32,
    };

    /// Frames per second: the engine's own rate.
    static constexpr double& srate = g_srate;

    static double sampleRate() { return srate; }
    /// Ignores a rate that is not positive.
    static void setSampleRate(double rate);

    /// The folder of the toolkit's sample files. It always ends in "/".
    static std::string rawwavePath();
    static void setRawwavePath(std::string path);

    static void swap16(unsigned char* bytes);
    static void swap32(unsigned char* bytes);
    static void swap64(unsigned char* bytes);

    static void sleep(unsigned long milliseconds);

    /// Prints the message unless it is a `QUIET_NOTICE`, and throws `ZilError` unless it is a notice.
    static void handleError(const std::string& message, ZilError::TYPE type);
};

inline constexpr bool little_endian = std::endian::native == std::endian::little;

/// Prints "[murvo](via ZIL): " and the text as one line on standard error.
[[gnu::format(printf, 1, 2), gnu::cold]] void warn(const char* pattern, ...);

/// The range guard of the recursive filters: it ends a decay before it reaches the denormals, and
/// restarts from silence a recursion that has run away.
inline double flushToZero(double v) {
    const double size = std::fabs(v);
    return size > 1e-15 && size < 1e15 ? v : 0.0;
}

/// The run form of any block's tick: a processor works on the values in place, a source fills them.
template <class Block>
double* tick(Block& block, double* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if constexpr (requires { block.tick(); }) {
            values[i] = block.tick();
        } else {
            values[i] = block.tick(values[i]);
        }
    }
    return values;
}

}  // namespace murvo::zil
