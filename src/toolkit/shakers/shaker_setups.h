// The constants of the 23 instruments that `Shakers` can be.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace murvo::zil {

struct ShakerMode {
    double frequency;  ///< Hz
    double radius;
    double gain = 1.0;
    double jitter = 0.0;  ///< the most that a collision detunes it, as a fraction
};

struct ShakerSetup {
    /// The taps of the output filter.
    using Taps = std::array<double, 3>;

    std::string_view name;
    double objects;
    double levelDecay;  ///< per sample, of the sound of a collision
    double shakeDecay;  ///< per sample, of the shake's energy
    double decayScale;  ///< the range of the decay controller
    double gainScale;
    Taps taps;
    std::span<const ShakerMode> modes;
};

inline constexpr int kShakerSetups = 23;

/// The setups that behave in a way of their own.
enum ShakerNumber : int {
    kSekere = 2,
    kGuiro = 3,
    kWaterDrops = 4,
    kBamboo = 5,
    kTambourine = 6,
    kSleighBells = 7,
    kWrench = 10,
    kCan = 12,
    kTunedBamboo = 22,
};

/// `number` is from 0 to `kShakerSetups` - 1.
const ShakerSetup& shaker_setup(int number);

}  // namespace murvo::zil
