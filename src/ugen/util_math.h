// Powers of two, and conversions of pitch and level. On the decibel scale 100 is unity and 0 is silence.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace murvo {

/// The first power of two above `n`, in 32 bits that wrap. 0 and negative numbers give 0.
constexpr int32_t nextpow2(int32_t n) {
    return static_cast<int32_t>(std::bit_floor(static_cast<uint32_t>(n)) << 1);
}

/// The first power of two that is not below `n`, for `n` of 2 or more. 1 and 0 give 0.
constexpr int32_t ensurepow2(int32_t n) {
    return nextpow2(static_cast<int32_t>(static_cast<uint32_t>(n) - 1));
}

/// The MIDI note that stands for no frequency at all.
inline constexpr double kSilentNote = -1500;

inline double mtof(double note) {
    return note <= kSilentNote ? 0 : 440 * std::pow(2.0, (std::min(note, 1499.0) - 69) / 12);
}

inline double ftom(double hz) {
    return hz > 0 ? 69 + 12 * (std::log(hz / 440) / std::numbers::ln2) : kSilentNote;
}

inline double dbtorms(double db) {
    return db <= 0 ? 0 : std::exp((std::min(db, 485.0) - 100) * 0.11512925464970002);
}

inline double dbtopow(double db) {
    return db <= 0 ? 0 : std::exp((std::min(db, 870.0) - 100) * 0.23025850929940003);
}

inline double rmstodb(double amplitude) {
    return amplitude <= 0 ? 0 : std::max(100 + std::log(amplitude) * 8.685889638065209, 0.0);
}

inline double powtodb(double power) {
    return power <= 0 ? 0 : std::max(100 + std::log(power) * 4.3429448190326045, 0.0);
}

}  // namespace murvo
