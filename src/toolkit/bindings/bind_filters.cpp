// The toolkit's filters in the language.
#include "base/murvo_errmsg.h"
#include "toolkit/bindings/declare_unit.h"
#include "toolkit/bindings/families.h"
#include "toolkit/filters/filter_zil.h"
#include "toolkit/filters/form_swep.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/filters/one_zero.h"
#include "toolkit/filters/pole_zero.h"
#include "toolkit/filters/two_pole.h"
#include "toolkit/filters/two_zero.h"

namespace murvo::zil {

namespace {

// Scripts set a frequency and a radius one at a time, so these remember both. Until the first of them is
// set, a filter passes its input through.

template <class Filter>
struct WithResonance : Filter {
    // Each setter stores its own value and passes it on together with the two remembered ones, so
    // the order of the calls does not matter to the end result. A frequency of 1000 and then a
    // radius of 0.9 give setResonance(1000, 0, false) and then setResonance(1000, 0.9, false). The
    // explicit this-> is needed because the base depends on the template parameter.
    void setResFrequency(double hz) { this->setResonance(resFrequency = hz, resRadius, resNormalize); }
    void setResRadius(double radius) { this->setResonance(resFrequency, resRadius = radius, resNormalize); }
    void setResNormalize(bool on) { this->setResonance(resFrequency, resRadius, resNormalize = on); }

    // These stand in for whatever the script has not set yet: a radius of 0.9 set first is applied
    // at 440 Hz. Initializing them does not touch the filter.
    double resFrequency = 440.0;
    double resRadius = 0.0;
    bool resNormalize = false;
};

// The same scheme for a notch. Its members have names of their own, so that it can be stacked on
// WithResonance without hiding anything there.
template <class Filter>
struct WithNotch : Filter {
    void setNotchFrequency(double hz) { this->setNotch(notchFrequency = hz, notchRadius); }
    void setNotchRadius(double radius) { this->setNotch(notchFrequency, notchRadius = radius); }

    double notchFrequency = 440.0;
    double notchRadius = 0.0;
};

bool declare_general_filter(Murvo_Env& env) {
    return declare_unit<FilterZil>(env, "FilterZil")
        .messages(false)
        .method("string coefs(string value)",
                [](FilterZil&, Murvo_String*) { print_err("FilterZil.coefs :: not implemented\n"); })
        .end();
}

bool declare_one_pole(Murvo_Env& env) {
    return declare_unit<OnePole>(env, "OnePole")
        .control<&OnePole::setA1, &OnePole::getA1>("a1")
        .control<&OnePole::setB0, &OnePole::getB0>("b0")
        .control<&OnePole::setPole, &OnePole::getPole>("pole")
        .end();
}

// Reading freq, radius or norm gives the remembered member, not something worked out from the
// coefficients. Writing a1 or a2 therefore leaves those readings as they were, and the next write
// to freq applies the remembered radius again.
bool declare_two_pole(Murvo_Env& env) {
    using Unit = WithResonance<TwoPole>;
    return declare_unit<Unit>(env, "TwoPole")
        .control<&Unit::setA1, &Unit::getA1>("a1")
        .control<&Unit::setA2, &Unit::getA2>("a2")
        .control<&Unit::setB0, &Unit::getB0>("b0")
        .control<&Unit::setResFrequency, &Unit::resFrequency>("freq")
        .control<&Unit::setResRadius, &Unit::resRadius>("radius")
        .control<&Unit::setResNormalize, &Unit::resNormalize>("norm")
        .end();
}

// Unlike the frequency and radius of the two-pole filter, zero is read from the filter itself, so
// no wrapper is needed to remember it.
bool declare_one_zero(Murvo_Env& env) {
    return declare_unit<OneZero>(env, "OneZero")
        .control<&OneZero::setZero, &OneZero::getZero>("zero")
        .control<&OneZero::setB0, &OneZero::getB0>("b0")
        .control<&OneZero::setB1, &OneZero::getB1>("b1")
        .end();
}

/// Its setters answer with 0, which is why they are not declared as controls.
bool declare_two_zero(Murvo_Env& env) {
    using Unit = WithNotch<TwoZero>;
    // Each name is declared twice, once with an argument to write and once without to read. To
    // learn the value in force a script has to call the form without an argument; for freq and
    // radius that is the remembered member.
    return declare_unit<Unit>(env, "TwoZero")
        .method<&Unit::setB0>("float b0(float value)")
        .method<&Unit::getB0>("float b0()")
        .method<&Unit::setB1>("float b1(float value)")
        .method<&Unit::getB1>("float b1()")
        .method<&Unit::setB2>("float b2(float value)")
        .method<&Unit::getB2>("float b2()")
        .method<&Unit::setNotchFrequency>("float freq(float value)")
        .method<&Unit::notchFrequency>("float freq()")
        .method<&Unit::setNotchRadius>("float radius(float value)")
        .method<&Unit::notchRadius>("float radius()")
        .end();
}

// Neither blockZero nor allpass has a stored value of its own: they read back the pole and b0. A
// later write to b0 thus shows up in allpass as well.
bool declare_pole_zero(Murvo_Env& env) {
    return declare_unit<PoleZero>(env, "PoleZero")
        .control<&PoleZero::setA1, &PoleZero::getA1>("a1")
        .control<&PoleZero::setB0, &PoleZero::getB0>("b0")
        .control<&PoleZero::setB1, &PoleZero::getB1>("b1")
        .control<&PoleZero::setBlockZero, &PoleZero::getPole>("blockZero")
        .control<&PoleZero::setAllpass, &PoleZero::getB0>("allpass")
        .end();
}

// The two wrappers are stacked, so poles and zeros each keep their own frequency and radius, and
// setting one pair leaves the other alone. The a0 row can only be read and is fixed at 1, as the
// other coefficients are relative to it. A call to eqzs goes straight to the filter and does not
// update what zfreq and zrad read back.
bool declare_biquad(Murvo_Env& env, const char* name) {
    struct Unit : WithNotch<WithResonance<BiQuad>> {
        // Here both frequencies start at 0 instead of 440, so a prad or zrad set first is applied
        // at 0 Hz.
        Unit() { resFrequency = notchFrequency = 0.0; }
    };
    return declare_unit<Unit>(env, name)
        .control<&Unit::setB0, &Unit::getB0>("b0")
        .control<&Unit::setB1, &Unit::getB1>("b1")
        .control<&Unit::setB2, &Unit::getB2>("b2")
        .method("float a0()", [](Unit&) { return 1.0; })
        .control<&Unit::setA1, &Unit::getA1>("a1")
        .control<&Unit::setA2, &Unit::getA2>("a2")
        .control<&Unit::setResFrequency, &Unit::resFrequency>("pfreq")
        .control<&Unit::setResRadius, &Unit::resRadius>("prad")
        .control<&Unit::setResNormalize, &Unit::resNormalize>("norm")
        .control<&Unit::setNotchFrequency, &Unit::notchFrequency>("zfreq")
        .control<&Unit::setNotchRadius, &Unit::notchRadius>("zrad")
        .method<&Unit::setEqualGainZeroes>("void eqzs()")
        .end();
}

}  // namespace

bool declare_filters(Murvo_Env& env) {
    return declare_general_filter(env) && declare_one_pole(env) && declare_two_pole(env) &&
           declare_one_zero(env) && declare_two_zero(env) && declare_pole_zero(env);
}

// The caller chooses the names under which these two units appear. The formant filter gets no rows
// of its own here.
bool declare_resonators(Murvo_Env& env, const char* biquadName, const char* formantName) {
    return declare_biquad(env, biquadName) && declare_unit<FormSwep>(env, formantName).end();
}

}  // namespace murvo::zil
