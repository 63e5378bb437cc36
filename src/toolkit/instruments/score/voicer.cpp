/*
 * Keeps a pool of voices, each an instrument with its group, its latest tag and its note. noteOn
 * claims a voice, release starts its countdown, and tick runs the countdown while mixing, then
 * marks the voice as free. So a released voice becomes free only as samples are drawn, unless the
 * decay time is zero. Calls by group reach all voices of that group, and calls by tag reach one at
 * most.
 */
#include "toolkit/instruments/score/voicer.h"

#include <algorithm>
#include <ranges>

#include "base/numeric.h"

namespace murvo::zil {

void Voicer::VoiceSlot::assign(double note) {
    noteNumber = note;
    // Note 57 gives 220 Hz, and each 12 notes double it, so 69 gives 440 Hz.
    noteFrequency = 220.0 * std::exp2((note - 57.0) / 12.0);
}

void Voicer::VoiceSlot::retune(double note) {
    // The slot takes the new note number as well, so a later noteOff by number must name the new
    // note.
    assign(note);
    instrument->setFrequency(noteFrequency);
}

void Voicer::VoiceSlot::bend(double value) const {
    // Bends start from the stored frequency and leave it alone, so they don't add up. 64 gives a
    // factor of 1, and 96 about 1.41.
    instrument->setFrequency(std::exp2((value - 64.0) / 64.0) * noteFrequency);
}

auto Voicer::inGroup(int group) {
    return voices_ | std::views::filter([group](const VoiceSlot& voice) { return voice.group == group; });
}

Voicer::VoiceSlot* Voicer::withTag(long tag) {
    // A tag stays with its voice until noteOn hands that voice out again. After that the old tag
    // finds nothing, and calls that use it do nothing.
    const auto voice = std::ranges::find(voices_, tag, &VoiceSlot::tag);
    return voice != voices_.end() ? &*voice : nullptr;
}

Voicer::Voicer(int maxInstruments, double decayTime)
    : maxVoices_(maxInstruments), muteTime_(std::max(saturate(decayTime * srate), 0)) {}

void Voicer::addInstrument(Instrmnt* instrument, int group) {
    if (std::ssize(voices_) >= maxVoices_) return warn("Voicer: Maximum number of voices already added!!");
    voices_.push_back({instrument, group});
}

void Voicer::removeInstrument(Instrmnt* instrument) {
    const auto voice = std::ranges::find(voices_, instrument, &VoiceSlot::instrument);
    if (voice != voices_.end()) voices_.erase(voice);
}

long Voicer::noteOn(double noteNumber, double amplitude, int group) {
    auto candidates = inGroup(group);
    auto voice = std::ranges::find_if(candidates, [](const VoiceSlot& v) { return v.noteNumber < 0; });
    // Tags only grow, so the lowest belongs to the note that started first. A released voice that
    // still rings isn't free yet and can be taken here too.
    if (voice == candidates.end()) voice = std::ranges::min_element(candidates, {}, &VoiceSlot::tag);
    if (voice == candidates.end()) return -1;

    voice->tag = nextTag_++;
    voice->assign(noteNumber);
    voice->instrument->noteOn(voice->noteFrequency, amplitude / Instrmnt::kControlScale);
    voice->sounding = 1;
    return voice->tag;
}

void Voicer::release(VoiceSlot& voice, double amplitude) const {
    voice.instrument->noteOff(amplitude / Instrmnt::kControlScale);
    voice.sounding = -muteTime_;
    // tick passes over voices at 0, so with no decay time the voice must be freed here.
    if (voice.sounding == 0) voice.noteNumber = kFree;
}

void Voicer::noteOff(double noteNumber, double amplitude, int group) {
    for (VoiceSlot& voice : inGroup(group)) {
        if (voice.noteNumber == noteNumber) release(voice, amplitude);
    }
}

void Voicer::noteOff(long tag, double amplitude) {
    if (VoiceSlot* voice = withTag(tag)) release(*voice, amplitude);
}

void Voicer::silence() {
    for (const VoiceSlot& voice : voices_) {
        // sounding stays at 1, so tick goes on mixing these voices and their notes can still be
        // released by number or tag.
        if (voice.sounding > 0) voice.instrument->noteOff(0.5);
    }
}

void Voicer::setFrequency(double noteNumber, int group) {
    for (VoiceSlot& voice : inGroup(group)) voice.retune(noteNumber);
}

void Voicer::setFrequency(long tag, double noteNumber) {
    if (VoiceSlot* voice = withTag(tag)) voice->retune(noteNumber);
}

void Voicer::pitchBend(double value, int group) {
    for (const VoiceSlot& voice : inGroup(group)) voice.bend(value);
}

void Voicer::pitchBend(long tag, double value) {
    if (const VoiceSlot* voice = withTag(tag)) voice->bend(value);
}

void Voicer::controlChange(int number, double value, int group) {
    for (const VoiceSlot& voice : inGroup(group)) voice.instrument->controlChange(number, value);
}

void Voicer::controlChange(long tag, int number, double value) {
    if (const VoiceSlot* voice = withTag(tag)) voice->instrument->controlChange(number, value);
}

double Voicer::tick() {
    lastOutput_ = lastLeft_ = lastRight_ = 0.0;
    for (VoiceSlot& voice : voices_) {
        if (voice.sounding == 0) continue;
        lastOutput_ += voice.instrument->tick();
        lastLeft_ += voice.instrument->lastOutLeft();
        lastRight_ += voice.instrument->lastOutRight();
        // With a mute time of 3 the count goes -3, -2, -1, 0: three more samples are mixed before
        // the voice is free.
        if (voice.sounding < 0 && ++voice.sounding == 0) voice.noteNumber = kFree;
    }
    // Silent voices count in the divisor, so the scale doesn't shift as notes come and go. One
    // voice at 0.8 among four returns 0.2, while lastOut gives 0.8.
    return voices_.empty() ? 0.0 : lastOutput_ / voices_.size();
}

}  // namespace murvo::zil
