// A voice: glottal pulses and breath noise through four formants that glide from phoneme to phoneme.
#pragma once

#include <array>
#include <string>

#include "toolkit/filters/form_swep.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/instrmnt.h"
#include "toolkit/instruments/vibrato.h"
#include "toolkit/instruments/voices/phonemes.h"
#include "toolkit/instruments/voices/sing_wave.h"
#include "toolkit/sources/noise.h"

namespace murvo::zil {

class VoicForm final : public Instrmnt {
public:
    enum Controller { kVibratoGain = 1, kVoiceMix = 2, kPhoneme = 4, kVibratoFreq = 11, kLoudness = 128 };

    /// A new one sings "eee" without waiting for a note.
    VoicForm() {
        // A rate given at rest makes an envelope jump to each new level.
        source_.setGainRate(0.001);
        noiseEnvelope_.setRate(0.001);
        for (FormSwep& formant : formants_) formant.setSweepRate(0.001);
        setPhoneme("eee");
        setFrequency(440.0);
    }

    double tick() override {
        const double voiced = onePole_.tick(oneZero_.tick(source_.tick()));
        const double excitation = voiced + noiseEnvelope_.tick() * noise_.tick();
        double sum = 0.0;
        for (FormSwep& formant : formants_) sum += formant.tick(excitation);
        return lastOutput_ = sum;
    }

    /// Repeating a note does not start its glide again.
    void noteOn(double frequency, double amplitude) override {
        if (frequency != frequency_) setFrequency(frequency);
        noteOn(amplitude);
    }

    /// A louder voice is brighter.
    void noteOn(double amplitude) {
        setVoiced(amplitude);
        onePole_.setPole(0.97 - amplitude * 0.2);
    }

    void noteOff(double /*amplitude*/) override { quiet(); }

    /// Brings the voice back at its last level.
    void speak() { source_.noteOn(); }

    void quiet() {
        source_.noteOff();
        setUnVoiced(0.0);
    }

    void setFrequency(double frequency) override {
        frequency_ = playable_frequency("VoicForm", frequency);
        source_.setFrequency(frequency_);
    }

    /// False, and nothing changes, when the table has no such name.
    bool setPhoneme(const std::string& name) {
        for (unsigned i = 0; i < Phonemes::kCount; ++i) {
            if (name != Phonemes::name(i)) continue;
            pronounce({.index = i, .scale = 1.0});
            phonemeNumber_ = i;
            return true;
        }
        warn("VoicForm: phoneme %s not found!", name.c_str());
        return false;
    }

    // The phoneme that was last chosen by name. The controller does not change these.
    int getPhonemeNumber() const { return phonemeNumber_; }
    std::string getPhonemeName() const { return Phonemes::name(phonemeNumber_); }

    // A level is read back as the last sample had it.
    void setVoiced(double gain) { source_.setGainTarget(gain); }
    void setUnVoiced(double gain) { noiseEnvelope_.setTarget(0.01 * gain); }
    double getVoiced() const { return source_.getGain(); }
    double getUnVoiced() const { return noiseEnvelope_.lastOut(); }

    void setPitchSweepRate(double rate) { source_.setSweepRate(rate); }
    double getPitchSweepRate() const { return source_.getSweepRate(); }

    void setFilterSweepRate(int index, double rate) {
        if (static_cast<unsigned>(index) >= formants_.size()) {
            return warn("VoicForm: setFilterSweepRate filter argument outside range 0-3!");
        }
        formants_[index].setSweepRate(rate);
    }

    void setVibratoFreq(double hz) { source_.setVibratoRate(hz); }
    double getVibratoFreq() const { return source_.getVibratoRate(); }
    /// The depth itself, not the position of its controller.
    double getVibratoGain() const { return source_.getVibratoGain(); }

    void clear() {
        oneZero_.clear();
        onePole_.clear();
        for (FormSwep& formant : formants_) formant.clear();
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("VoicForm", value);
        switch (number) {
        case kVibratoGain: return source_.setVibratoGain(norm * 0.2);
        case kVoiceMix: setVoiced(1.0 - norm); return setUnVoiced(norm);
        case kPhoneme: return pronounce(vowelOf(saturate(value)));
        case kVibratoFreq: return setVibratoFreq(norm * kFastestVibrato);
        case kLoudness: return noteOn(norm);
        default: return warnUndefinedControl("VoicForm", number);
        }
    }

private:
    /// 128 is a very small throat. A number beyond it is no phoneme, which the table reports.
    static Phonemes::Vowel vowelOf(unsigned number) {
        if (number < 128) return Phonemes::vowel(number);
        return number == 128 ? Phonemes::Vowel{0, 1.4} : Phonemes::Vowel{number, 0.0};
    }

    void pronounce(Phonemes::Vowel vowel) {
        for (unsigned k = 0; k < formants_.size(); ++k) {
            const double gain = std::pow(10.0, Phonemes::formantGain(vowel.index, k) / 20.0);
            const double radius = Phonemes::formantRadius(vowel.index, k);
            formants_[k].setTargets(vowel.scale * Phonemes::formantFrequency(vowel.index, k), radius, gain);
        }
        setVoiced(Phonemes::voiceGain(vowel.index));
        setUnVoiced(Phonemes::noiseGain(vowel.index));
    }

    SingWave source_{"special:impuls20", true};
    OneZero oneZero_{-0.9};
    OnePole onePole_{0.9};
    Noise noise_;
    Envelope noiseEnvelope_;
    std::array<FormSwep, Phonemes::kFormants> formants_;
    int phonemeNumber_ = 0;
};

}  // namespace murvo::zil
