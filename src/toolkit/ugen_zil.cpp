/*
 * Registers the toolkit's classes with the script environment. The entry point hands the engine's
 * rate to the toolkit, prepares the wave tables and then runs the declare functions as one chain
 * of `&&`, in which a false result skips those that follow.
 */
#include "toolkit/ugen_zil.h"

#include <typeinfo>

#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/files/wave_table.h"
#include "toolkit/instrmnt.h"

namespace murvo::zil {

namespace {

// A script's noteOn carries only an amplitude, so the current frequency is read back and passed
// along with it. The typeid test compares exact types: classes derived from Instrmnt do reach
// setFrequency.
bool declare_instrument_base(Murvo_Env& env) {
    return declare_unit<Instrmnt>(env, "ZilInstrument")
        .method("float noteOn(float value)",
                [](Instrmnt& self, double amplitude) { self.noteOn(self.getFrequency(), amplitude); })
        .method<&Instrmnt::noteOff>("float noteOff(float value)")
        .control(
            "freq",
            [](Instrmnt& self, double hz) {
                // A bare ZilInstrument is no instrument that forgot its frequency, so it does not complain.
                if (typeid(self) != typeid(Instrmnt)) self.setFrequency(hz);
            },
            [](Instrmnt& self) { return self.getFrequency(); })
        .method<&Instrmnt::controlChange>("void controlChange(int ctrl, float value)")
        .end();
}

bool declare_instruments(Murvo_Env& env) {
    return declare_strings(env) && declare_winds(env) && declare_percussion(env) && declare_voices(env) &&
           declare_fm(env);
}

}  // namespace

// The rate comes first, before the wave tables and the declarations.
bool zil_query(Murvo_DL_Query* query) {
    Murvo_Env& env = *Murvo_Env::instance();
    Zil::setSampleRate(query->srate);
    prepare_wave_tables();
    return declare_instrument_base(env) && declare_instruments(env) && declare_shakers(env) &&
           declare_delays(env) && declare_envelopes(env) && declare_filters(env) && declare_effects(env) &&
           declare_sources(env) && declare_files(env);
}

}  // namespace murvo::zil
