/*
 * Binds the filter classes to script names. A common base carries the frequency and Q controls,
 * and the simple filters derive from it without rows of their own; `Teabox` adds two methods.
 * `BiQuad` stands outside that family, and most of its controls write a field of its data
 * directly.
 */
#include "ugen/ugen_filter.h"

#include "base/util_string.h"
#include "compiler/binding.h"
#include "ugen/filters/biquad.h"
#include "ugen/filters/resonant.h"
#include "ugen/filters/teabox.h"

namespace murvo {

namespace {

bool declare_filter_basic(Murvo_Env& env) {
    return declare_ugen<FilterBasic>(env, "FilterBasic")
        .control<&FilterBasic::setFreq, &FilterBasic::freq>("freq")
        .control<&FilterBasic::setQ, &FilterBasic::Q>("Q")
        .method<&FilterBasic::set>("void set(float freq, float Q)")
        .end();
}

// The parent is given twice, as a C++ type and as a script name, and the two must stay in step.
template <class Filter>
Binding<Filter> declare_filter(Murvo_Env& env, std::string_view name) {
    return declare_ugen<Filter, FilterBasic>(env, name, "FilterBasic");
}

/// A control that stores a field of a `BiQuad`, and then makes the coefficients follow if `update` is given.
template <auto field, auto... update>
auto biquad_control(const char* name) {
    using Value = std::remove_reference_t<decltype(biquad_data().*field)>;
    // The setter stores the value first, so that the updates then compute from the new one.
    // Writing `pfreq` stores it and calls `set_reson`; for `b0` the pack is empty and the store is
    // all that happens.
    return [name](Binding<biquad_data>& rows) {
        const auto set = [](biquad_data& filter, Value value) {
            filter.*field = value;
            ((filter.*update)(), ...);
        };
        rows.control(name, set, [](biquad_data& filter) { return filter.*field; });
    };
}

bool declare_biquad(Murvo_Env& env) {
    using BiQuad = biquad_data;
    // `pregain` and `a0` are two names for one field, so setting either changes what the other
    // reads.
    return declare_ugen<BiQuad>(env, "BiQuad")
        .with(biquad_control<&BiQuad::pfreq, &BiQuad::set_reson>("pfreq"))
        .with(biquad_control<&BiQuad::prad, &BiQuad::set_reson>("prad"))
        .with(biquad_control<&BiQuad::zfreq, &BiQuad::set_notch>("zfreq"))
        .with(biquad_control<&BiQuad::zrad, &BiQuad::set_notch>("zrad"))
        .with(biquad_control<&BiQuad::norm, &BiQuad::set_reson>("norm"))
        .with(biquad_control<&BiQuad::a0>("pregain"))
        .method<&BiQuad::set_equal_gain_zeros>("int eqzs(int value)")
        .with(biquad_control<&BiQuad::b0>("b0"))
        .with(biquad_control<&BiQuad::b1>("b1"))
        .with(biquad_control<&BiQuad::b2>("b2"))
        .with(biquad_control<&BiQuad::a0>("a0"))
        .with(biquad_control<&BiQuad::a1>("a1"))
        .with(biquad_control<&BiQuad::a2>("a2"))
        .end();
}

bool declare_teabox(Murvo_Env& env) {
    return declare_filter<Teabox>(env, "Teabox")
        .method<&Teabox::analog>("float analog(int which)")
        .method<&Teabox::digital>("float digital(int which)")
        .end();
}

}  // namespace

bool filter_query(Murvo_DL_Query*) {
    Murvo_Env& env = *Murvo_Env::instance();
    // The last seven of these are the toolkit's classes.
    for (const char* name :
         {"Filter", "BiQuad", "OnePole", "OneZero", "TwoPole", "TwoZero", "Delay", "DelayL", "DelayA"}) {
        // The old spelling comes first and the current one second: `onepole` is registered as
        // deprecated in favour of `OnePole`.
        type_engine_register_deprecate(env, tolower(name), name);
    }
    // `FilterBasic` has to come first because the filters after it name it as their parent. The
    // classes `RLPF` and `RHPF` appear in scripts as `LPF` and `HPF`.
    return declare_filter_basic(env) && declare_filter<BPF>(env, "BPF").end() &&
           declare_filter<BRF>(env, "BRF").end() && declare_filter<RLPF>(env, "LPF").end() &&
           declare_filter<RHPF>(env, "HPF").end() && declare_filter<ResonZ>(env, "ResonZ").end() &&
           declare_biquad(env) && declare_teabox(env);
}

}  // namespace murvo
