// The reverberators, Echo, Chorus and PitShift in the language.
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/effects/chorus.h"
#include "toolkit/effects/echo.h"
#include "toolkit/effects/kor_rev.h"
#include "toolkit/effects/n_rev.h"
#include "toolkit/effects/pit_shift.h"
#include "toolkit/effects/vuq_rev.h"

namespace murvo::zil {

namespace {

// The mix is set and read through Reverb itself, so Kind has to derive from Reverb.
template <class Kind>
bool declare_reverb(Murvo_Env& env, const char* name) {
    return declare_unit<Kind>(env, name)
        .template control<&Reverb::setEffectMix, &Reverb::getEffectMix>("mix")
        .end();
}

// Both durations reach Echo in samples, just as the language holds them, with no division by the
// sample rate. What is written to max goes to set and is read back through getLongest.
bool declare_echo(Murvo_Env& env) {
    return declare_unit<Echo>(env, "Echo")
        .messages(false)
        .control<&Echo::setDelay, &Echo::getDelay>("dur delay")
        .control<&Echo::set, &Echo::getLongest>("dur max")
        .control<&Echo::setEffectMix, &Echo::getEffectMix>("mix")
        .end();
}

// The controls change one setting at a time, while max hands Chorus the base delay, in samples,
// and the depth in a single call.
bool declare_chorus(Murvo_Env& env) {
    return declare_unit<Chorus>(env, "Chorus")
        .control<&Chorus::setModFrequency, &Chorus::getModFrequency>("modFreq")
        .control<&Chorus::setModDepth, &Chorus::getModDepth>("modDepth")
        .control<&Chorus::setDelay, &Chorus::getDelay>("dur baseDelay")
        .control<&Chorus::setEffectMix, &Chorus::getEffectMix>("mix")
        .method<&Chorus::set>("void max(dur baseDelay, float modDepth)")
        .end();
}

// Both mix and effectMix lead to the same setter and getter, so a value written under one name is
// read back under the other.
bool declare_pit_shift(Murvo_Env& env) {
    return declare_unit<PitShift>(env, "PitShift")
        .control<&PitShift::setShift, &PitShift::getShift>("shift")
        .control<&PitShift::setEffectMix, &PitShift::getEffectMix>("mix")
        .control<&PitShift::setEffectMix, &PitShift::getEffectMix>("effectMix")
        .end();
}

}  // namespace

// The chain stops at the first declaration that fails, and the caller then gets false.
bool declare_effects(Murvo_Env& env) {
    return declare_echo(env) && declare_reverb<KorRev>(env, "KorRev") && declare_reverb<NRev>(env, "NRev") &&
           declare_reverb<VUQRev>(env, "VUQRev") && declare_chorus(env) && declare_pit_shift(env);
}

}  // namespace murvo::zil
