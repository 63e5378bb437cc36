// The string instruments in the language.
#include "toolkit/bindings/families.h"
#include "toolkit/bindings/instrument_rows.h"
#include "toolkit/instruments/strings/bowed.h"
#include "toolkit/instruments/strings/mandolin.h"
#include "toolkit/instruments/strings/sitar.h"
#include "toolkit/instruments/strings/stif_karp.h"

namespace murvo::zil {

namespace {

// These two scale as controllers 11 and 1 do, but with single-precision constants and without their range.
void set_string_damping(Mandolin& mandolin, double damping) {
    // A damping of 0 gives a gain of 0.97, 0.5 gives 0.985 and 1 gives 1.0. The stringDamping
    // control reads through getBaseLoopGain, so a script does not get its damping back.
    mandolin.setBaseLoopGain(0.97f + 0.03f * damping);
}

void set_string_detune(Mandolin& mandolin, double amount) {
    // An amount of 0 gives 1.0, 0.5 gives about 0.95 and 1 gives about 0.9.
    mandolin.setDetune(1.0 - 0.1f * amount);
}

Murvo_String* set_body(Mandolin& mandolin, Murvo_String* path) {
    const std::string name = path ? path->str : "";
    try {
        // The flag is true when .raw occurs anywhere in the name, so kick.raw.bak counts as well
        // as kick.raw.
        mandolin.setBodyIR(name, name.find(".raw") != name.npos);
    } catch (const ZilError&) {
        // It has been reported, and the old body plays on.
    }
    // The script gets back the path it gave even after a ZilError, so the result does not tell
    // whether the body changed.
    return path;
}

// The echoing controls answer an assignment with the script's own number, while a plain read asks
// the instrument. The two bodyIR rows differ only in their parameters: with a path it sets,
// without one it reads.
bool declare_mandolin(Murvo_Env& env) {
    return declare_instrument<Mandolin>(env, "Mandolin")
        .method("float pluck(float value)", [](Mandolin& self, double amplitude) { self.pluck(amplitude); })
        .control<echoing<Mandolin, &Mandolin::setPluckPosition>, &Mandolin::getPluckPosition>("pluckPos")
        .control<&Mandolin::setBodySize, &Mandolin::getBodySize>("bodySize")
        .control<echoing<Mandolin, set_string_damping>, &Mandolin::getBaseLoopGain>("stringDamping")
        .control<echoing<Mandolin, set_string_detune>, &Mandolin::getDetune>("stringDetune")
        .method<controller<Mandolin::kBodySlot>>("float afterTouch(float value)")
        .method<set_body>("string bodyIR(string path)")
        .method<&Mandolin::getBodyIR>("string bodyIR()")
        .end();
}

// The number sent to clear is dropped by trigger, so 0 clears just as 1 does.
bool declare_sitar(Murvo_Env& env) {
    return declare_instrument<Sitar>(env, "Sitar")
        .method<&Sitar::pluck>("float pluck(float value)")
        .method<trigger<Sitar, &Sitar::clear>>("float clear(float value)")
        .end();
}

// The names stretch and sustain share one setter and one getter, so writing either changes what
// both read.
bool declare_stif_karp(Murvo_Env& env) {
    return declare_instrument<StifKarp>(env, "StifKarp")
        .method<&StifKarp::pluck>("float pluck(float value)")
        .method<trigger<StifKarp, &StifKarp::clear>>("float clear(float value)")
        .control<&StifKarp::setPickupPosition, &StifKarp::getPickupPosition>("pickupPosition")
        .control<&StifKarp::setStretch, &StifKarp::getStretch>("stretch")
        .control<&StifKarp::setStretch, &StifKarp::getStretch>("sustain")
        .control<&StifKarp::setBaseLoopGain, &StifKarp::getBaseLoopGain>("baseLoopGain")
        .end();
}

// Scripts pass only an amplitude, so the lambda supplies 0.005 as the second argument of
// startBowing.
bool declare_bowed(Murvo_Env& env) {
    return declare_instrument<Bowed>(env, "Bowed")
        .method("float startBowing(float value)",
                [](Bowed& self, double amplitude) { self.startBowing(amplitude, 0.005); })
        .method<&Bowed::stopBowing>("float stopBowing(float value)")
        .control<controller<Bowed::kBowPressure>, &Bowed::getBowPressure>("bowPressure")
        .control<controller<Bowed::kBowPosition>, &Bowed::getBowPosition>("bowPosition")
        .with(vibrato_rows<Bowed>)
        .control<controller<Bowed::kVolume>, &Bowed::getVolume>("volume")
        .end();
}

}  // namespace

// ZilInstrument must already be declared, since declare_instrument names it as the parent. The
// first refusal stops the chain, and the instruments after it are not declared.
bool declare_strings(Murvo_Env& env) {
    return declare_mandolin(env) && declare_sitar(env) && declare_stif_karp(env) && declare_bowed(env);
}

}  // namespace murvo::zil
