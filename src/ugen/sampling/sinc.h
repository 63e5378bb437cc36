// The windowed sinc kernel, which keeps a sound that is played fast from aliasing.
#pragma once

namespace murvo {

/// Zero crossings on each side of the centre.
inline constexpr int kSincWidth = 16;

enum class SincMethod {
    kComputed,  ///< sin(pi x) / (pi x), without a window.
    kTable,
    kInterpolatedTable,
};

double sndbuf_sinc(double x, SincMethod method = SincMethod::kInterpolatedTable);

}  // namespace murvo
