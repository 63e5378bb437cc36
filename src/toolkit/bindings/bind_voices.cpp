// Vorn and the formant voice in the language.
#include "toolkit/bindings/families.h"
#include "toolkit/bindings/instrument_rows.h"
#include "toolkit/instruments/synths/vorn.h"
#include "toolkit/instruments/voices/voic_form.h"

namespace murvo::zil {

namespace {

// The lfo and mod names are two spellings of the same speed and depth, so a write through one
// shows in the other. In the same way afterTouch and volume both move the kVolume controller.
bool declare_vorn(Murvo_Env& env) {
    return declare_instrument<Vorn>(env, "Vorn")
        .control<&Vorn::setModulationSpeed, &Vorn::getModulationSpeed>("lfoSpeed")
        .control<&Vorn::setModulationDepth, &Vorn::getModulationDepth>("lfoDepth")
        .control<&Vorn::setModulationSpeed, &Vorn::getModulationSpeed>("modSpeed")
        .control<&Vorn::setModulationDepth, &Vorn::getModulationDepth>("modDepth")
        .control<controller<Vorn::kFilterQ>, &Vorn::getFilterQ>("filterQ")
        .control<controller<Vorn::kFilterSweepRate>, &Vorn::getFilterSweepRate>("filterSweepRate")
        .method<controller<Vorn::kVolume>>("float afterTouch(float value)")
        .control<controller<Vorn::kVolume>, &Vorn::getVolume>("volume")
        .with(vibrato_rows<Vorn>)
        .end();
}

void set_phoneme(VoicForm& voice, Murvo_String* name) {
    // A script may pass a null string, so the pointer is tested before str is read.
    voice.setPhoneme(name ? name->str : "");
}

void set_phoneme_number(VoicForm& voice, int number) {
    // The number goes to the controller as it stands. Going through controller<> would multiply it
    // by kControlScale and turn phoneme 3 into some other position.
    voice.controlChange(VoicForm::kPhoneme, number);
}

// The rows made with controller<> take a position from 0 to 1, while those bound straight to a
// setter hand over the script's number unscaled. The vibrato rows are written out because this
// class has its own vibrato setters and getters, where vibrato_rows would need a vibrato() member.
bool declare_voic_form(Murvo_Env& env) {
    return declare_instrument<VoicForm>(env, "VoicForm")
        .control<set_phoneme, &VoicForm::getPhonemeName>("string phoneme")
        .method<trigger<VoicForm, &VoicForm::speak>>("float speak(float value)")
        .method<trigger<VoicForm, &VoicForm::quiet>>("float quiet(float value)")
        .control<&VoicForm::setVoiced, &VoicForm::getVoiced>("voiced")
        .control<&VoicForm::setUnVoiced, &VoicForm::getUnVoiced>("unVoiced")
        .control<&VoicForm::setPitchSweepRate, &VoicForm::getPitchSweepRate>("pitchSweepRate")
        .control<controller<VoicForm::kVoiceMix>, &VoicForm::getVoiced>("voiceMix")
        .control<set_phoneme_number, &VoicForm::getPhonemeNumber>("phonemeNum")
        .control<&VoicForm::setVibratoFreq, &VoicForm::getVibratoFreq>("vibratoFreq")
        .control<controller<VoicForm::kVibratoGain>, &VoicForm::getVibratoGain>("vibratoGain")
        .control<controller<VoicForm::kLoudness>, &VoicForm::getVoiced>("loudness")
        .end();
}

}  // namespace

// Both classes hang under ZilInstrument, which has to be declared before this runs. If Vorn is
// refused, VoicForm is not tried.
bool declare_voices(Murvo_Env& env) {
    return declare_vorn(env) && declare_voic_form(env);
}

}  // namespace murvo::zil
