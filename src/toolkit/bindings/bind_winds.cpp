// The wind instruments in the language.
#include "toolkit/bindings/families.h"
#include "toolkit/bindings/instrument_rows.h"
#include "toolkit/instruments/winds/blow_botl.h"
#include "toolkit/instruments/winds/blow_hole.h"
#include "toolkit/instruments/winds/brass.h"
#include "toolkit/instruments/winds/clarinet.h"
#include "toolkit/instruments/winds/flute.h"
#include "toolkit/instruments/winds/saxofony.h"

namespace murvo::zil {

namespace {

void start_blowing(Wind& wind, double amplitude) {
    // The rate is read at the moment of the call, so a script that wants another rate for this
    // onset must set it before startBlowing.
    wind.startBlowing(amplitude, wind.getRate());
}

/// `breath` is the instrument's name for the control of its pressure.
template <class Instrument>
Binding<Instrument> declare_wind(Murvo_Env& env, std::string_view name, std::string_view breath) {
    // The result is a binding still open for more rows: each caller adds its own and must finish
    // with end(), which gives the bool. The word template is required in these calls because the
    // binding's type depends on Instrument; without it the < would be parsed as less-than.
    return declare_instrument<Instrument>(env, name)
        .template method<start_blowing>("float startBlowing(float value)")
        .template method<&Wind::stopBlowing>("float stopBlowing(float value)")
        .template control<&Wind::setRate, &Wind::getRate>("rate")
        .template control<controller<Instrument::kPressure>, &Wind::getPressure>(breath);
}

// Scripts see the kStiffness controller as reed here, while Saxofony calls its own stiffness.
bool declare_clarinet(Murvo_Env& env) {
    return declare_wind<Clarinet>(env, "Clarinet", "pressure")
        .method<trigger<Clarinet, &Clarinet::clear>>("float clear(float value)")
        .control<controller<Clarinet::kStiffness>, &Clarinet::getStiffness>("reed")
        .control<controller<Clarinet::kNoiseGain>, &Clarinet::getNoiseGain>("noiseGain")
        .with(vibrato_rows<Clarinet>)
        .end();
}

// Stiffness, aperture and noiseGain are scaled by kControlScale on their way to controlChange, but
// blowPosition reaches its setter unscaled.
bool declare_saxofony(Murvo_Env& env) {
    return declare_wind<Saxofony>(env, "Saxofony", "pressure")
        .method<trigger<Saxofony, &Saxofony::clear>>("float clear(float value)")
        .control<controller<Saxofony::kStiffness>, &Saxofony::getStiffness>("stiffness")
        .control<controller<Saxofony::kAperture>, &Saxofony::getAperture>("aperture")
        .control<controller<Saxofony::kNoiseGain>, &Saxofony::getNoiseGain>("noiseGain")
        .control<&Saxofony::setBlowPosition, &Saxofony::getBlowPosition>("blowPosition")
        .with(vibrato_rows<Saxofony>)
        .end();
}

// Vent and tonehole bypass the controllers, so their setters receive exactly what the script
// sends. No clear or vibrato rows are declared for this class.
bool declare_blow_hole(Murvo_Env& env) {
    return declare_wind<BlowHole>(env, "BlowHole", "pressure")
        .control<&BlowHole::setVent, &BlowHole::getVent>("vent")
        .control<&BlowHole::setTonehole, &BlowHole::getTonehole>("tonehole")
        .control<controller<BlowHole::kStiffness>, &BlowHole::getStiffness>("reed")
        .control<controller<BlowHole::kNoiseGain>, &BlowHole::getNoiseGain>("noiseGain")
        .end();
}

// The breath control is named volume here, so this class has no row called pressure, though the
// kPressure controller is still what moves.
bool declare_brass(Murvo_Env& env) {
    return declare_wind<Brass>(env, "Brass", "volume")
        .method<trigger<Brass, &Brass::clear>>("float clear(float value)")
        .control<controller<Brass::kLip>, &Brass::getLip>("lip")
        .control<controller<Brass::kSlide>, &Brass::getSlide>("slide")
        .with(vibrato_rows<Brass>)
        .end();
}

// The jet and end controls go straight to their setters; only pressure, noiseGain and vibratoGain
// are scaled as controller positions.
bool declare_flute(Murvo_Env& env) {
    return declare_wind<Flute>(env, "Flute", "pressure")
        .method<trigger<Flute, &Flute::clear>>("float clear(float value)")
        .control<&Flute::setJetReflection, &Flute::getJetReflection>("jetReflection")
        .control<&Flute::setJetDelay, &Flute::getJetDelay>("jetDelay")
        .control<&Flute::setEndReflection, &Flute::getEndReflection>("endReflection")
        .control<controller<Flute::kNoiseGain>, &Flute::getNoiseGain>("noiseGain")
        .with(vibrato_rows<Flute>)
        .end();
}

// As with Brass, volume is the name for kPressure. The vibrato rows compile only for a class that
// has both kVibratoGain and vibrato().
bool declare_blow_botl(Murvo_Env& env) {
    return declare_wind<BlowBotl>(env, "BlowBotl", "volume")
        .control<controller<BlowBotl::kNoiseGain>, &BlowBotl::getNoiseGain>("noiseGain")
        .with(vibrato_rows<BlowBotl>)
        .end();
}

}  // namespace

// The && chain declares from left to right and stops at the first refusal, leaving the later
// instruments undeclared. ZilInstrument has to exist beforehand, as it is the parent of all six.
bool declare_winds(Murvo_Env& env) {
    return declare_clarinet(env) && declare_saxofony(env) && declare_blow_hole(env) && declare_brass(env) &&
           declare_flute(env) && declare_blow_botl(env);
}

}  // namespace murvo::zil
