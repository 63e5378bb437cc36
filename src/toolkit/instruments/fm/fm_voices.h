// A singing voice. Each of three carriers sits on the harmonic nearest to one formant, and a modulator at the
// fundamental spreads them.
//
//                    +--> 0 --+
//     3 (feedback) --+--> 1 --+--> out
//                    +--> 2 --+
#pragma once

#include <algorithm>

#include "toolkit/instruments/fm/fm.h"
#include "toolkit/instruments/vibrato.h"
#include "toolkit/instruments/voices/phonemes.h"

namespace murvo::zil {

// The carriers' ratios depend on both the vowel and the pitch, so a change of either goes through
// setFrequency. Loudness lies in the tilt weights rather than in the operator gains that
// FM::noteOn would set.
class FMVoices final : public FM {
public:
    // These reuse the numbers of kControl1, kControl2 and kAfterTouch, which therefore mean
    // something else here than in FM.
    enum VoiceController { kModulatorLevel = 2, kVowel = 4, kTilt = 128 };

    // Replaces the patch's carrier ratios with those of vowel 0 at 110 Hz.
    FMVoices() : FM(kPatch) { setFrequency(110.0); }

    double tick() override {
        // The modulator meets its feedback, and the vibrato, one sample late.
        const double modulation = operators_[3].tick();
        // Comes before the carriers tick, so they take this sample's bend at once.
        bendPitches(0.1);
        operators_[3].wave.addPhaseOffset(twoZero_.lastOut());
        twoZero_.tick(modulation);

        double sum = 0.0;
        for (int k = 0; k < kCarriers; ++k)
            sum += operators_[k].tick(modulation * kModulatorScales[k], tilt_[k]);
        // Three carriers at full level sum to 3, which this brings to 0.99.
        return lastOutput_ = sum * 0.33;
    }

    void noteOn(double frequency, double amplitude) override {
        setFrequency(frequency);
        // The modulator's gain is left alone, so a level set by kModulatorLevel carries over from
        // note to note.
        setTilt(amplitude);
        keyOn();
    }

    void setFrequency(double frequency) override {
        const Phonemes::Vowel vowel = Phonemes::vowel(vowelNumber_);
        for (int k = 0; k < kCarriers; ++k) {
            const double formant = vowel.scale * Phonemes::formantFrequency(vowel.index, k);
            // Rounds to the nearest harmonic: a formant at 700 Hz over a 110 Hz note gives 6.36,
            // hence ratio 6 and a carrier at 660 Hz. A frequency of 0 makes the quotient infinite
            // or NaN, and the next line turns that into ratio 0.
            const double harmonic = std::trunc(formant / frequency + 0.5);
            operators_[k].ratio = std::isfinite(harmonic) ? harmonic : 0.0;
            operators_[k].gain = 1.0;
        }
        // Only the steps are stored here; the waves take them on at bendPitches in the next tick.
        setBaseFrequency(frequency);
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("FMVoices", value);
        switch (number) {
        case kModDepth: return setModulationDepth(norm);
        // The product stays below 100, the size of gainTable.
        case kModulatorLevel: return setGain(3, gainTable[saturate(norm * 99.9)]);
        // A full value of 128 would give vowel 128, so it is held to 127. The ratios are then
        // recomputed at the current pitch.
        case kVowel: vowelNumber_ = std::min(saturate(norm * 128.0), 127); return setFrequency(frequency_);
        case kModSpeed: return setModulationSpeed(norm * kFastestVibrato);
        case kTilt: return setTilt(norm);
        default: return warnUndefinedControl("FMVoices", number);
        }
    }

private:
    static constexpr Patch kPatch{
        // ratio, level, attack, decay, sustain, release
        .operators = {{2.0, 99, 0.05, 0.05, sustainLevelTable[15], 0.05},
                      {4.0, 99, 0.05, 0.05, sustainLevelTable[15], 0.05},
                      {12.0, 99, 0.05, 0.05, sustainLevelTable[15], 0.05},
                      {1.0, 80, 0.01, 0.01, sustainLevelTable[15], 0.5}},
        .feedbackGain = 0.0,
        .modulationDepth = 0.005,
    };
    static constexpr int kCarriers = 3;
    static constexpr double kModulatorScales[kCarriers] = {1.0, 1.1, 1.1};

    /// A soft voice loses its upper formants first.
    void setTilt(double level) { tilt_ = {level, level * level, level * (level * level)}; }

    // One weight per carrier, applied in tick. A level of 0.5 gives 0.5, 0.25 and 0.125; the
    // values here hold until the first noteOn or kTilt.
    std::array<double, kCarriers> tilt_{1.0, 0.5, 0.2};
    int vowelNumber_ = 0;
};

}  // namespace murvo::zil
