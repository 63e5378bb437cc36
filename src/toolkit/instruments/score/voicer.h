// Deals notes out to a pool of instruments, and mixes them.
//
// Notes are MIDI note numbers, and amplitudes and controller values run from 0 to 128. A note is addressed by
// its group (a channel) or by the tag that `noteOn` gave it.
#pragma once

#include <vector>

#include "toolkit/instrmnt.h"

namespace murvo::zil {

class Voicer final : public Zil {
public:
    /// A released voice rings on for `decayTime` seconds and is then free.
    Voicer(int maxInstruments, double decayTime);

    /// The instrument stays the caller's.
    void addInstrument(Instrmnt* instrument, int group = 0);
    void removeInstrument(Instrmnt* instrument);

    /// Takes a free voice of the group, or else its oldest. Returns the note's tag; -1 for an empty group.
    long noteOn(double noteNumber, double amplitude, int group = 0);
    void noteOff(double noteNumber, double amplitude, int group);
    void noteOff(long tag, double amplitude);
    /// Releases every held note, without freeing its voice.
    void silence();

    void setFrequency(double noteNumber, int group);
    void setFrequency(long tag, double noteNumber);
    /// An octave down at 0 and up at 128.
    void pitchBend(double value, int group);
    void pitchBend(long tag, double value);
    void controlChange(int number, double value, int group);
    void controlChange(long tag, int number, double value);

    /// The mean over all voices. `lastOut` is their sum.
    double tick();
    double lastOut() const { return lastOutput_; }
    double lastOutLeft() const { return lastLeft_; }
    double lastOutRight() const { return lastRight_; }

private:
    static constexpr double kFree = -1.0;

    struct VoiceSlot {
        void assign(double note);
        void retune(double note);
        void bend(double value) const;

        Instrmnt* instrument;
        int group;
        long tag = 0;
        double noteNumber = kFree;
        double noteFrequency = 0.0;
        int sounding = 0;  ///< 1 while held; after a release, minus the samples that are left
    };

    auto inGroup(int group);
    VoiceSlot* withTag(long tag);
    void release(VoiceSlot& voice, double amplitude) const;

    std::vector<VoiceSlot> voices_;
    int maxVoices_;
    int muteTime_;  ///< samples
    long nextTag_ = 23456;
    double lastOutput_ = 0.0, lastLeft_ = 0.0, lastRight_ = 0.0;
};

}  // namespace murvo::zil
