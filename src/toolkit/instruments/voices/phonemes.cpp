/*
 * Holds constant tables of names, source levels and formants for a set of speech sounds, and looks
 * values up in them. The tables share one row order, so a row's position is the phoneme's index
 * and must agree in all of them. The lookups check their arguments through one helper, which
 * reports a bad index or partial, and then give a neutral value in place of reading past a table.
 * Picking a vowel by number needs no such check, because it wraps round.
 */
#include "toolkit/instruments/voices/phonemes.h"

#include "toolkit/zil.h"

namespace murvo::zil {
namespace {

// The levels of the two sound sources. They are set independently and need not add up to 1: vvv
// has both at full level, fff has only noise.
struct Gains {
    double voiced, noise;
};

// One resonance of the throat: its centre in Hz, its pole radius and its level. A radius closer to
// 1 makes a narrower, longer ringing peak, as in the first formant of eee at 0.996. A level of 0
// is in decibels, so it means unchanged, not silent.
struct Formant {
    double frequency, radius, decibels;
};

// clang-format off
constexpr char phonemeNames[Phonemes::kCount][4] = {
    "eee", "ihh", "ehh", "aaa", "ahh", "aww", "ohh", "uhh",
    "uuu", "ooo", "rrr", "lll", "mmm", "nnn", "nng", "ngg",
    "fff", "sss", "thh", "shh", "xxx", "hee", "hoo", "hah",
    "bbb", "ddd", "jjj", "ggg", "vvv", "zzz", "thz", "zhh",
};

// A new phoneme needs a row at the same position here, in the names and in the formants, and a
// larger count. Rows left out at the end would be filled with zeros without an error.
constexpr Gains phonemeGains[Phonemes::kCount] = {
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},  // eee to uhh
    {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0},  // uuu to ngg
    {0, 0.7}, {0, 0.7}, {0, 0.7}, {0, 0.7}, {0, 0.7},  // fff to xxx
    {0, 0.1}, {0, 0.1}, {0, 0.1},  // hee to hah
    {1, 0.1}, {1, 0.1}, {1, 0.1}, {1, 0.1},  // bbb to ggg
    {1, 1}, {1, 1}, {1, 1}, {1, 1},  // vvv to zhh
};
// clang-format on

constexpr Formant phonemeParameters[Phonemes::kCount][Phonemes::kFormants] = {
    {{273, 0.996, 10}, {2086, 0.945, -16}, {2754, 0.979, -12}, {3270, 0.44, -17}},   // eee
    {{385, 0.987, 10}, {2056, 0.93, -20}, {2587, 0.89, -20}, {3150, 0.4, -20}},      // ihh
    {{515, 0.977, 10}, {1805, 0.81, -10}, {2526, 0.875, -10}, {3103, 0.4, -13}},     // ehh
    {{773, 0.95, 10}, {1676, 0.83, -6}, {2380, 0.88, -20}, {3027, 0.6, -20}},        // aaa
    {{770, 0.95, 0}, {1153, 0.97, -9}, {2450, 0.78, -29}, {3140, 0.8, -39}},         // ahh
    {{637, 0.91, 0}, {895, 0.9, -3}, {2556, 0.95, -17}, {3070, 0.91, -20}},          // aww
    {{637, 0.91, 0}, {895, 0.9, -3}, {2556, 0.95, -17}, {3070, 0.91, -20}},          // ohh
    {{561, 0.965, 0}, {1084, 0.93, -10}, {2541, 0.93, -15}, {3345, 0.9, -20}},       // uhh
    {{515, 0.976, 0}, {1031, 0.95, -3}, {2572, 0.96, -11}, {3345, 0.96, -20}},       // uuu
    {{349, 0.986, -10}, {918, 0.94, -20}, {2350, 0.96, -27}, {2731, 0.95, -33}},     // ooo
    {{394, 0.959, -10}, {1297, 0.78, -16}, {1441, 0.98, -16}, {2754, 0.95, -40}},    // rrr
    {{462, 0.99, 5}, {1200, 0.64, -10}, {2500, 0.2, -20}, {3000, 0.1, -30}},         // lll
    {{265, 0.987, -10}, {1176, 0.94, -22}, {2352, 0.97, -20}, {3277, 0.94, -31}},    // mmm
    {{204, 0.98, -10}, {1570, 0.94, -15}, {2481, 0.98, -12}, {3133, 0.8, -30}},      // nnn
    {{204, 0.98, -10}, {1570, 0.94, -15}, {2481, 0.98, -12}, {3133, 0.8, -30}},      // nng
    {{204, 0.98, -10}, {1570, 0.94, -15}, {2481, 0.98, -12}, {3133, 0.8, -30}},      // ngg
    {{1000, 0.3, 0}, {2800, 0.86, -10}, {7425, 0.74, 0}, {8140, 0.86, 0}},           // fff
    {{0, 0, 0}, {2000, 0.7, -15}, {5257, 0.75, -3}, {7171, 0.84, 0}},                // sss
    {{100, 0.9, 0}, {4000, 0.5, -20}, {5500, 0.5, -15}, {8000, 0.4, -20}},           // thh
    {{2693, 0.94, 0}, {4000, 0.72, -10}, {6123, 0.87, -10}, {7755, 0.75, -18}},      // shh
    {{1000, 0.3, -10}, {2800, 0.86, -10}, {7425, 0.74, 0}, {8140, 0.86, 0}},         // xxx
    {{273, 0.996, -40}, {2086, 0.945, -16}, {2754, 0.979, -12}, {3270, 0.44, -17}},  // hee
    {{349, 0.986, -40}, {918, 0.94, -10}, {2350, 0.96, -17}, {2731, 0.95, -23}},     // hoo
    {{770, 0.95, -40}, {1153, 0.97, -3}, {2450, 0.78, -20}, {3140, 0.8, -32}},       // hah
    {{2000, 0.7, -20}, {5257, 0.75, -15}, {7171, 0.84, -3}, {9000, 0.9, 0}},         // bbb
    {{100, 0.9, 0}, {4000, 0.5, -20}, {5500, 0.5, -15}, {8000, 0.4, -20}},           // ddd
    {{2693, 0.94, 0}, {4000, 0.72, -10}, {6123, 0.87, -10}, {7755, 0.75, -18}},      // jjj
    {{2693, 0.94, 0}, {4000, 0.72, -10}, {6123, 0.87, -10}, {7755, 0.75, -18}},      // ggg
    {{2000, 0.7, -20}, {5257, 0.75, -15}, {7171, 0.84, -3}, {9000, 0.9, 0}},         // vvv
    {{100, 0.9, 0}, {4000, 0.5, -20}, {5500, 0.5, -15}, {8000, 0.4, -20}},           // zzz
    {{2693, 0.94, 0}, {4000, 0.72, -10}, {6123, 0.87, -10}, {7755, 0.75, -18}},      // thz
    {{2693, 0.94, 0}, {4000, 0.72, -10}, {6123, 0.87, -10}, {7755, 0.75, -18}},      // zhh
};

// Tells whether a table entry may be read, and warns under the accessor's name if not. The index
// is tested first, so with index 40 and partial 9 only the index is reported. Both are unsigned: a
// negative argument arrives as a huge number and is refused as well. Accessors without a partial
// rely on the default 0, which passes.
bool exists(const char* accessor, unsigned index, unsigned partial = 0) {
    if (index >= Phonemes::kCount) {
        // The 31 in this text, like the 3 in the one below, is written out by hand and has to
        // follow the constants if they change.
        warn("Phonemes: %s index is greater than 31!", accessor);
        return false;
    }
    if (partial >= Phonemes::kFormants) {
        warn("Phonemes: %s partial is greater than 3!", accessor);
        return false;
    }
    return true;
}

}  // namespace

const char* Phonemes::name(unsigned index) {
    // The pointer leads to a constant table, so it stays valid and must not be freed. A caller has
    // to allow for null when the index is out of range.
    return exists("name", index) ? phonemeNames[index] : nullptr;
}

double Phonemes::voiceGain(unsigned index) {
    // A 0 is also a regular entry, as for fff, so the warning is what tells a bad index from an
    // unvoiced sound.
    return exists("voiceGain", index) ? phonemeGains[index].voiced : 0.0;
}

double Phonemes::noiseGain(unsigned index) {
    return exists("noiseGain", index) ? phonemeGains[index].noise : 0.0;
}

double Phonemes::formantFrequency(unsigned index, unsigned partial) {
    return exists("formantFrequency", index, partial) ? phonemeParameters[index][partial].frequency : 0.0;
}

double Phonemes::formantRadius(unsigned index, unsigned partial) {
    return exists("formantRadius", index, partial) ? phonemeParameters[index][partial].radius : 0.0;
}

double Phonemes::formantGain(unsigned index, unsigned partial) {
    // The value is not a linear factor and must be converted before it scales a signal: -20 is a
    // tenth of the amplitude, and 10 is about 3.16 times.
    return exists("formantGain", index, partial) ? phonemeParameters[index][partial].decibels : 0.0;
}

// Splits one number into a row and a throat size. The remainder picks the phoneme and the quotient
// the scale: 70 gives index 6, ohh, and scale 1.1. The scale is only returned, so the caller has
// to multiply the formant frequencies by it.
Phonemes::Vowel Phonemes::vowel(unsigned number) {
    constexpr double kScales[] = {0.9, 1.0, 1.1, 1.2};
    // The second remainder keeps the scale's index within its four entries for any number: 128
    // starts again at index 0 and scale 0.9.
    return {number % kCount, kScales[number / kCount % std::size(kScales)]};
}

}  // namespace murvo::zil
