// The formants and levels of 32 speech sounds.
#pragma once

namespace murvo::zil {

/// An index or a partial beyond the table is reported and gives 0.
struct Phonemes {
    static constexpr unsigned kCount = 32;
    static constexpr unsigned kFormants = 4;

    static const char* name(unsigned index);
    static double voiceGain(unsigned index);
    static double noiseGain(unsigned index);
    /// In Hz.
    static double formantFrequency(unsigned index, unsigned partial);
    static double formantRadius(unsigned index, unsigned partial);
    /// In dB.
    static double formantGain(unsigned index, unsigned partial);

    /// A phoneme as spoken by a larger or a smaller throat, which scales all its formant frequencies.
    struct Vowel {
        unsigned index;
        double scale;
    };
    /// The numbers 0 to 127 run through the table four times, from the deepest voice to the highest.
    static Vowel vowel(unsigned number);
};

}  // namespace murvo::zil
