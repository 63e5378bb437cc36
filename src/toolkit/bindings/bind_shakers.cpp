// Shakers in the language. Its `freq` tunes the resonators, and its `noteOn` keeps the setup.
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/shakers/shakers.h"

namespace murvo::zil {

bool declare_shakers(Murvo_Env& env) {
    return declare_unit<Shakers, Instrmnt>(env, "Shakers", "ZilInstrument")
        .control<&Shakers::setupNum, &Shakers::getSetup>("which")
        .control<&Shakers::setupNum, &Shakers::getSetup>("preset")
        .control<&Shakers::setEnergy, &Shakers::getEnergy>("energy")
        .control<&Shakers::setDecay, &Shakers::getDecay>("decay")
        .control<&Shakers::setObjects, &Shakers::getObjects>("objects")
        .control<&Shakers::setResonance, &Shakers::getResonance>("freq")
        .method<&Shakers::mz_noteOn>("float noteOn(float value)")
        .method<&Shakers::noteOff>("float noteOff(float value)")
        .end();
}

}  // namespace murvo::zil
