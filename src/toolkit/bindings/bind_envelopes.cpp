// Envelope and ADSR in the language, where they multiply their input.
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/envelopes/adsr.h"

namespace murvo::zil {

namespace {

/// Presses or releases the key, and answers with `result`.
bool key(Envelope& envelope, bool down, bool result) {
    down ? envelope.keyOn() : envelope.keyOff();
    // The answer is separate from the direction because the two differ for keyOff: keyOff(1)
    // releases and answers 1, while keyOff(0) presses and answers 0.
    return result;
}

// The qualified call to Envelope::tick bypasses virtual dispatch, so this row runs the plain
// envelope whatever the object is. A duration in the language counts samples while setTime wants
// seconds, hence the division on the way in and the multiplication on the way out: at a rate of
// 44100, 22050 samples are 0.5 seconds. Reading value gives the envelope's own last output, not
// the product with the input.
bool declare_envelope(Murvo_Env& env) {
    return declare_unit<Envelope>(env, "Envelope")
        .messages(false)
        .tick([](Envelope& self, double in) { return in * self.Envelope::tick(); })
        .method("int keyOn()", [](Envelope& self) { return key(self, true, true); })
        .method("int keyOn(int value)", [](Envelope& self, bool on) { return key(self, on, on); })
        .method("int keyOff()", [](Envelope& self) { return key(self, false, true); })
        .method("int keyOff(int value)", [](Envelope& self, bool off) { return key(self, !off, off); })
        .control<&Envelope::setTarget, &Envelope::getTarget>("target")
        .control<&Envelope::setTime, &Envelope::getTime>("time")
        .control(
            "dur duration", [](Envelope& self, double samples) { self.setTime(samples / Zil::srate); },
            [](Envelope& self) { return self.getTime() * Zil::srate; })
        .control<&Envelope::setRate, &Envelope::getRate>("rate")
        .control<&Envelope::setValue, &Envelope::lastOut>("value")
        .end();
}

/// Answers with the duration as it was given, even when that had to be corrected.
template <void (ADSR::*setTime)(double)>
double set_duration(ADSR& adsr, double samples) {
    (adsr.*setTime)(samples / Zil::srate);
    return samples;
}

// Three of the arguments are times in samples and become seconds; the sustain level is no time and
// must stay undivided. At a rate of 44100, an attack of 4410 samples becomes 0.1 seconds.
void set_durations(ADSR& adsr, double attack, double decay, double sustainLevel, double release) {
    adsr.setAllTimes(attack / Zil::srate, decay / Zil::srate, sustainLevel, release / Zil::srate);
}

// The two set overloads differ in unit: the float one passes seconds straight to setAllTimes, the
// dur one goes through set_durations. Writing attackTime, decayTime or releaseTime answers with
// the value given, whereas reading it asks the ADSR, so the two can differ after a correction.
bool declare_adsr(Murvo_Env& env) {
    return declare_unit<ADSR, Envelope>(env, "ADSR", "Envelope")
        .messages(false)
        .tick([](ADSR& self, double in) { return in * self.tick(); })
        .control<set_duration<&ADSR::setAttackTime>, &ADSR::getAttackDuration>("dur attackTime")
        .control<&ADSR::setAttackRate, &ADSR::getAttackRate>("attackRate")
        .control<set_duration<&ADSR::setDecayTime>, &ADSR::getDecayDuration>("dur decayTime")
        .control<&ADSR::setDecayRate, &ADSR::getDecayRate>("decayRate")
        .control<&ADSR::setSustainLevel, &ADSR::getSustainLevel>("sustainLevel")
        .control<set_duration<&ADSR::setReleaseTime>, &ADSR::getReleaseDuration>("dur releaseTime")
        .control<&ADSR::setReleaseRate, &ADSR::getReleaseRate>("releaseRate")
        .method<&ADSR::setAllTimes>(
            "void set(float attackTime, float decayTime, float sustainLevel, float releaseTime)")
        .method<set_durations>(
            "void set(dur attackDuration, dur decayDuration, float sustainLevel, dur releaseDuration)")
        .method<&ADSR::getState>("int state()")
        .end();
}

}  // namespace

// ADSR names Envelope as its parent, so Envelope is declared first.
bool declare_envelopes(Murvo_Env& env) {
    return declare_envelope(env) && declare_adsr(env);
}

}  // namespace murvo::zil
