// Modulate, SubNoise, the band-limited oscillators and JetTabl in the language.
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/sources/blit.h"
#include "toolkit/sources/excitation_tables.h"
#include "toolkit/sources/modulate.h"

namespace murvo::zil {

namespace {

bool declare_modulate(Murvo_Env& env) {
    return declare_unit<Modulate>(env, "Modulate")
        .control<&Modulate::setVibratoRate, &Modulate::getVibratoRate>("vibratoRate")
        .control<&Modulate::setVibratoGain, &Modulate::getVibratoGain>("vibratoGain")
        .control<&Modulate::setRandomGain, &Modulate::getRandomGain>("randomGain")
        .end();
}

// The value of rate is read back through subRate, not from a copy kept here.
bool declare_sub_noise(Murvo_Env& env) {
    return declare_unit<SubNoise>(env, "SubNoise")
        .control<&SubNoise::setRate, &SubNoise::subRate>("rate")
        .end();
}

void set_harmonics(BLT& oscillator, int count) {
    // A negative count stands for its magnitude, so -5 gives 5. Taking it as a double also covers
    // the lowest int, whose magnitude does not fit an int; saturate then brings the result into
    // range.
    oscillator.setHarmonics(saturate(std::fabs(count)));
}

// BLT comes first because the three oscillators name it as their parent. Phase, frequency and
// harmonics are declared on it alone, and the oscillators add no rows.
bool declare_blits(Murvo_Env& env) {
    return declare_unit<BLT>(env, "BLT")
               .control<&BLT::setPhase, &BLT::getPhase>("phase")
               .control<&BLT::setFrequency, &BLT::getFrequency>("freq")
               .control<set_harmonics, &BLT::getHarmonics>("harmonics")
               .end() &&
           declare_unit<Blit, BLT>(env, "Blit", "BLT").end() &&
           declare_unit<BlitSaw, BLT>(env, "BlitSaw", "BLT").end() &&
           declare_unit<BlitSquare, BLT>(env, "BlitSquare", "BLT").end();
}

}  // namespace

// JetTabl has no settings to declare, so its binding is ended at once.
bool declare_sources(Murvo_Env& env) {
    return declare_modulate(env) && declare_sub_noise(env) && declare_blits(env) &&
           declare_unit<JetTabl>(env, "JetTabl").end();
}

}  // namespace murvo::zil
