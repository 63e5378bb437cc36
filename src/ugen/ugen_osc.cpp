/*
 * Declares the oscillators and the lookup tables to the language. `declare_oscillator` declares a
 * class and then installs a tick that handles a whole block and chooses between free running and
 * listening to the input. Parents are declared before their children, and the tables come last
 * through `genX_query`, which can also be called by itself.
 */
#include "ugen/ugen_osc.h"

#include "base/util_string.h"
#include "compiler/binding.h"
#include "ugen/oscillators/oscillators.h"
#include "ugen/oscillators/wavetable.h"

namespace murvo {

namespace {

/// An oscillator listens to its input only while something is linked to it.
template <class Oscillator>
bool oscillator_tick(Murvo_UGen* self, const float* in, float* out, size_t count, double) {
    Oscillator& oscillator = state_of<Oscillator>(*self);
    // The sources are counted once per block, so one choice holds for all `count` samples. The two
    // loops call different overloads of `tick`, and an unlinked input is not the same as an input
    // of 0.
    if (self->get_num_src() == 0) {
        for (size_t i = 0; i < count; ++i) out[i] = oscillator.tick();
    } else {
        for (size_t i = 0; i < count; ++i) out[i] = oscillator.tick(in[i]);
    }
    return true;
}

template <class Oscillator, class Base = void>
Binding<Oscillator> declare_oscillator(Murvo_Env& env, std::string_view name, std::string_view parent) {
    Binding<Oscillator> binding = declare_ugen<Oscillator, Base>(env, name, parent);
    // The type is null when the declaration failed, hence the test. A subclass gets a tick of its
    // own: for `SawOsc` it calls `tick` on a `SawOsc`, not on its parent `TriOsc`.
    if (binding.type()) binding.type()->ugen_info->tick = oscillator_tick<Oscillator>;
    return binding;
}

// `SawOsc` binds this again although `TriOsc` already has the row, so that the name leads to the
// accessors looked up in `SawOsc`.
template <class Oscillator>
void width_control(Binding<Oscillator>& binding) {
    binding.template control<&Oscillator::setWidth, &Oscillator::width>("width");
}

bool declare_osc(Murvo_Env& env) {
    return declare_oscillator<Osc>(env, "Osc", "UGen")
        .control<&Osc::setFreq, &Osc::freq>("freq")
        .control<&Osc::setPeriod, &Osc::period>("dur period")
        .method("float sfreq(float hz)",
                [](Osc& osc, double hz) {
                    // Answers with the frequency as passed in, without reading it back from the
                    // oscillator.
                    osc.setFreq(hz);
                    return hz;
                })
        .control<&Osc::setPhase, &Osc::phase>("phase")
        .control<&Osc::setSync, &Osc::sync>("sync")
        .end();
}

bool declare_genx(Murvo_Env& env) {
    return declare_ugen<GenX>(env, "GenX")
        .method<&GenX::lookup>("float lookup(float which)")
        .method("float[] coefs(float v[])",
                [](GenX& table, Murvo_Array8& values) {
                    table.coefs(values.m_vector);
                    // Hands the script its own array back, not a copy.
                    return &values;
                })
        .end();
}

// Adds no rows: `lookup` and `coefs` come from the parent `GenX`.
template <class Table>
bool declare_table(Murvo_Env& env, std::string_view name) {
    return declare_ugen<Table, GenX>(env, name, "GenX").end();
}

}  // namespace

bool osc_query(Murvo_DL_Query* query) {
    Murvo_Env& env = *Murvo_Env::instance();
    for (const char* name : {"Osc", "Phasor", "SinOsc", "TriOsc", "SawOsc", "PulseOsc", "SqrOsc"}) {
        type_engine_register_deprecate(env, tolower(name), name);
    }
    // `Phasor` is a class for scripts only, with no C++ type or tick given here. `SqrOsc` replaces
    // just the reading form of `width`, which calls `resetWidth`.
    return declare_osc(env) && declare_ugen(env, "Phasor", "Osc").end() &&
           declare_oscillator<SinOsc, Osc>(env, "SinOsc", "Osc").end() &&
           declare_oscillator<TriOsc, Osc>(env, "TriOsc", "Osc").with(width_control<TriOsc>).end() &&
           declare_oscillator<SawOsc, TriOsc>(env, "SawOsc", "TriOsc").with(width_control<SawOsc>).end() &&
           declare_oscillator<PulseOsc, Osc>(env, "PulseOsc", "Osc").with(width_control<PulseOsc>).end() &&
           declare_oscillator<SqrOsc, PulseOsc>(env, "SqrOsc", "PulseOsc")
               .method<&SqrOsc::resetWidth>("float width()")
               .end() &&
           genX_query(query);
}

bool genX_query(Murvo_DL_Query*) {
    Murvo_Env& env = *Murvo_Env::instance();
    // `GenX` goes first, since the seven tables name it as their parent.
    return declare_genx(env) && declare_table<Gen5>(env, "Gen5") && declare_table<Gen7>(env, "Gen7") &&
           declare_table<Gen9>(env, "Gen9") && declare_table<Gen10>(env, "Gen10") &&
           declare_table<Gen17>(env, "Gen17") && declare_table<CurveTable>(env, "CurveTable") &&
           declare_table<WarpTable>(env, "WarpTable");
}

}  // namespace murvo
