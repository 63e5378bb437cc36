/*
 * Builds, at compile time, the table of constants from which `Shakers` loads an instrument. The
 * lists of modes feed the rows of `kSetups`, and a row holds a span over its list rather than a
 * copy, so the lists need static storage. A row's position is its setup number, so the rows and
 * the enumerators of `ShakerNumber` must move together. `Shakers::setupNum` writes to a bank of
 * eight resonators once for each mode, so no list may be longer than eight.
 */
#include "toolkit/shakers/shaker_setups.h"

#include <algorithm>

namespace murvo::zil {

namespace {

// Frequency, radius, gain, jitter.
constexpr ShakerMode kMaracaModes[] = {{3200, 0.96}};
// The radius is the factor by which the ringing shrinks on each sample: at 0.7 it halves in about
// two samples, at 0.9985 in about 460.
constexpr ShakerMode kCabasaModes[] = {{3000, 0.7}};
constexpr ShakerMode kSekereModes[] = {{5500, 0.6}};
constexpr ShakerMode kGuiroModes[] = {{2500, 0.97}, {4000, 0.97}};
// The three drops start alike, because `wuter_tick` gives a drop its own pitch and gain when it
// falls.
constexpr ShakerMode kWaterModes[] = {{450, 0.9985, 1, 0.2}, {450, 0.9985, 1, 0.2}, {450, 0.9985, 1, 0.2}};
constexpr ShakerMode kBambooModes[] = {{2800, 0.995, 1, 0.2}, {2240, 0.995, 1, 0.2}, {3360, 0.995, 1, 0.2}};
constexpr ShakerMode kTambourineModes[] = {{2300, 0.96, 0.1}, {5600, 0.99, 0.8, 0.05}, {8100, 0.99, 1, 0.05}};
constexpr ShakerMode kSleighBellModes[] = {
    {2500, 0.99, 1, 0.03},   {5300, 0.99, 1, 0.03},   {6500, 0.99, 1, 0.03},
    {8300, 0.99, 0.5, 0.03}, {9800, 0.99, 0.3, 0.03},
};
constexpr ShakerMode kStickModes[] = {{5500, 0.6}};
constexpr ShakerMode kCrunchModes[] = {{800, 0.95}};
constexpr ShakerMode kWrenchModes[] = {{3200, 0.99}, {8000, 0.992}};
constexpr ShakerMode kSandpaperModes[] = {{4500, 0.6}};
constexpr ShakerMode kCanModes[] = {
    {370, 0.99}, {1025, 0.992, 1.8}, {1424, 0.992, 1.8}, {2149, 0.992, 1.8}, {3596, 0.992, 1.8},
};
constexpr ShakerMode kBigRockModes[] = {{6460, 0.932, 1, 0.11}};
constexpr ShakerMode kLittleRockModes[] = {{9000, 0.843, 1, 0.18}};
// One mode for each tube. `tbamb_tick` draws the struck tube with a 7 of its own, so the two must
// agree.
constexpr ShakerMode kTunedBambooModes[] = {
    {1046.6, 0.996}, {1174.8, 0.996}, {1397, 0.996}, {1568, 0.996},
    {1760, 0.996},   {2093.3, 0.996}, {2350, 0.996},
};

/// The four modes of the mug, then those of the coin in it.
template <size_t N>
constexpr auto in_mug(const ShakerMode (&coin)[N]) {
    std::array<ShakerMode, 4 + N> modes{
        {{2123, 0.997, 1}, {4518, 0.997, 0.8}, {8856, 0.997, 0.6}, {10753, 0.997, 0.4}}};
    // The mug's modes must stay in front, since `kMugModes` takes the first four of the penny's
    // list as the empty mug.
    std::ranges::copy(coin, modes.begin() + 4);
    return modes;
}

constexpr auto kPennyModes = in_mug({{11000, 0.999, 1}, {5200, 0.999, 0.8}, {3835, 0.999, 0.5}});
constexpr auto kNickelModes = in_mug({{5583, 0.9992, 1}, {9255, 0.9992, 0.8}});
constexpr auto kDimeModes = in_mug({{4450, 0.9993, 1}, {4974, 0.9993, 0.8}});
constexpr auto kQuarterModes = in_mug({{1708, 0.9995, 1.3}, {8863, 0.9995, 1}});
constexpr auto kFrancModes = in_mug({{5583, 0.9995, 0.7}, {11010, 0.9995, 0.4}});
constexpr auto kPesoModes = in_mug({{7250, 0.9996, 1}, {8150, 0.9996, 1.2}});
constexpr auto kMugModes = std::span(kPennyModes).first<4>();

// Weights for the newest sum, the one before and the one before that. The second set cancels a
// constant input; the third cancels a constant and also an alternation at half the sample rate, as
// 1, -1, 1 gives 1 - 1 = 0.
constexpr ShakerSetup::Taps kFlat{1, 0, 0}, kHighpass{1, -1, 0}, kBandpass{1, 0, -1};
/// The ratchets have an output filter of their own.
constexpr ShakerSetup::Taps kUnused{};

// clang-format off
constexpr ShakerSetup kSetups[kShakerSetups] = {
    //           objects level  shake    decay  gain
    //                   decay  decay    scale  scale
    {"Maraca",   25,     0.95,  0.999,   0.9,   20,  kHighpass, kMaracaModes},
    {"Cabasa",   512,    0.96,  0.997,   0.97,  40,  kHighpass, kCabasaModes},
    {"Sekere",   64,     0.96,  0.999,   0.94,  20,  kBandpass, kSekereModes},
    {"Guiro",    128,    0.95,  1,       1,     10,  kUnused,   kGuiroModes},
    {"Waterdrp", 10,     0.95,  0.996,   0.8,   1,   kFlat,     kWaterModes},
    {"Bamboo",   1.25,   0.95,  0.9999,  0.7,   2,   kFlat,     kBambooModes},
    {"Tambourn", 32,     0.95,  0.9985,  0.95,  5,   kBandpass, kTambourineModes},
    {"Sleighbl", 32,     0.97,  0.9994,  0.9,   1,   kBandpass, kSleighBellModes},
    {"Stix1",    2,      0.96,  0.998,   0.96,  30,  kBandpass, kStickModes},
    {"Crunch1",  7,      0.95,  0.99806, 0.96,  20,  kHighpass, kCrunchModes},
    {"Wrench",   128,    0.95,  1,       0.98,  5,   kUnused,   kWrenchModes},
    {"SandPapr", 128,    0.999, 0.999,   0.97,  0.5, kBandpass, kSandpaperModes},
    {"CokeCan",  48,     0.97,  0.999,   0.95,  0.8, kBandpass, kCanModes},
    {"NextMug",  3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kMugModes},
    {"PennyMug", 3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kPennyModes},
    {"NicklMug", 3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kNickelModes},
    {"DimeMug",  3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kDimeModes},
    {"QuartMug", 3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kQuarterModes},
    {"FrancMug", 3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kFrancModes},
    {"PesoMug",  3,      0.97,  0.9995,  0.95,  0.8, kBandpass, kPesoModes},
    {"BigRocks", 23,     0.98,  0.9965,  0.95,  20,  kBandpass, kBigRockModes},
    {"LitlRoks", 1600,   0.98,  0.99586, 0.95,  20,  kBandpass, kLittleRockModes},
    {"TBamboo",  1.25,   0.95,  0.9999,  0.7,   1,   kBandpass, kTunedBambooModes},
};
// clang-format on

}  // namespace

// The index is not checked here; `setupNum` brings it into range first. The reference is to static
// data, so it may be kept.
const ShakerSetup& shaker_setup(int number) {
    return kSetups[number];
}

}  // namespace murvo::zil
