/*
 * Declares unit generator classes to the language through chains of binding calls, each closed by
 * `end()`, whose result says whether the declaration worked. `xxx_query` runs the declaring
 * functions one after another and stops at the first that gives false. Order matters among the
 * stereo classes, since a parent is given by name: `UGen_Multi` comes before `UGen_Stereo`, and
 * that before `DAC` and its siblings. The two member offsets link declaration and use:
 * `declare_stereo_classes` passes them to `member`, and the `Stereo` constructor reads them for
 * each unit.
 */
#include "ugen/ugen_xxx.h"

#include <algorithm>

#include "base/util_string.h"
#include "compiler/binding.h"
#include "ugen/basic/elements.h"
#include "ugen/basic/noise.h"
#include "ugen/effects/delayp.h"
#include "ugen/effects/dyno.h"
#include "ugen/sampling/sndbuf.h"
#include "vm/murvo_shred.h"

namespace murvo {

namespace {

// Both offsets start at 0, so a `Stereo` built before the classes are declared would put both
// channels in the same place.
uint32_t stereo_offset_left = 0;
uint32_t stereo_offset_right = 0;

/// A unit of two channels, which does its work in the graph: all that it keeps is its pan position.
class Stereo {
public:
    // The two channels must exist by now. `initialize_ugen` makes them, and `construct_native`
    // runs constructors only after that.
    explicit Stereo(Murvo_UGen& unit) : unit_(unit) {
        assign(unit.member(stereo_offset_left), &unit.channel(0));
        assign(unit.member(stereo_offset_right), &unit.channel(1));
    }

    /// From -1 (left) to 1 (right). The near channel stays at full level and the far one fades.
    void setPan(double pan) {
        // A value beyond the range is kept as the nearer end, so 3 becomes 1. It is stored even
        // when there are no channels, and `pan` then still reports it.
        pan_ = std::clamp(pan, -1.0, 1.0);
        // A script may have assigned to `left` and `right`, so it is the channel list that counts.
        if (unit_.m_multi_chan.empty()) return;
        // A pan of 0.5 gives left 1 - 0.5 = 0.5 and right 1; -0.25 gives left 1 and right 0.75; 0
        // leaves both at 1.
        unit_.channel(0).m_pan = pan_ < 0 ? 1 : 1 - pan_;
        unit_.channel(1).m_pan = pan_ > 0 ? 1 : 1 + pan_;
    }
    double pan() const { return pan_; }

private:
    Murvo_UGen& unit_;
    double pan_ = 0;
};

// An index out of range gives null. `std::ssize` is signed, so the comparison with `which` stays a
// signed one.
Murvo_UGen* multi_cget_chan(Murvo_UGen& unit, int which) {
    return which >= 0 && which < std::ssize(unit.m_multi_chan) ? &unit.channel(which) : nullptr;
}

/// Declares a stereo class, and gives its type or null.
Murvo_Type* declare_stereo(Murvo_Env& env, std::string_view name, uint32_t inputs = 2) {
    // The outputs are fixed at two and only the inputs vary: `ADC` passes 0, as nothing in the
    // graph feeds it.
    Binding<void> binding = declare_ugen(env, name, "UGen_Stereo");
    return binding.channels(inputs, 2).end() ? binding.type() : nullptr;
}

// The two assignments are links of the chain: a null type ends it, and the function gives false
// with that global left null.
bool declare_stereo_classes(Murvo_Env& env) {
    return declare_ugen(env, "UGen_Multi")
               .channels(0, 1)
               .method<multi_cget_chan>("UGen chan(int which)")
               .end() &&
           declare_ugen<Stereo>(env, "UGen_Stereo", "UGen_Multi")
               .channels(2, 2)
               .member("UGen left", stereo_offset_left)
               .member("UGen right", stereo_offset_right)
               .control<&Stereo::setPan, &Stereo::pan>("pan")
               .end() &&
           (g_t_dac = declare_stereo(env, "DAC")) && (g_t_adc = declare_stereo(env, "ADC", 0)) &&
           declare_stereo(env, "Pan2") && declare_stereo(env, "Mix2");
}

bool declare_basic_generators(Murvo_Env& env) {
    return declare_ugen(env, "Gain").end() && declare_ugen<Noise>(env, "Noise").end() &&
           declare_ugen<CNoise>(env, "CNoise")
               .method<&CNoise::setMode>("string mode(string mode)")
               .method<&CNoise::setFlipProbability>("float fprob(float fprob)")
               .end() &&
           declare_ugen<Impulse>(env, "Impulse").control<&Impulse::setNext, &Impulse::next>("next").end() &&
           declare_ugen<Step>(env, "Step").control<&Step::setNext, &Step::next>("next").end() &&
           declare_ugen<HalfRect>(env, "HalfRect").end() && declare_ugen<FullRect>(env, "FullRect").end();
}

/// Times the glides of a `DelayP` by the machine's clock, which outlives every shred.
struct ClockedDelayP : DelayP {
    // Hides the base's `tick` and hands it the time. `glideTo` takes its time from the shred
    // instead, so both must count on the same clock, or a glide would start by one and advance by
    // the other.
    float tick(float in, const TickInfo& info) { return DelayP::tick(in, info.now); }
    double glideTo(double delay, Caller caller) { return setDelay(delay, caller.shred.now); }
};

// Only `delay` needs the wrapper's setter. The window and the maximum involve no time and bind
// straight to `DelayP`.
bool declare_delayp(Murvo_Env& env) {
    return declare_ugen<ClockedDelayP>(env, "DelayP")
        .control<&ClockedDelayP::glideTo, &DelayP::delay>("dur delay")
        .control<&DelayP::setWindow, &DelayP::window>("dur window")
        .control<&DelayP::setMax, &DelayP::max>("dur max")
        .end();
}

// A null string reaches `SndBuf::read` as an empty path. `rate` and `play` share one setter and
// one getter, so setting either changes what both report.
bool declare_sndbuf(Murvo_Env& env) {
    return declare_ugen<SndBuf>(env, "SndBuf")
        .method("string read(string read)",
                [](SndBuf& player, Murvo_String* path) { player.read(path ? path->str : ""); })
        .method("string write(string read)", [](SndBuf&, Murvo_String*) {})
        .control<&SndBuf::setPos, &SndBuf::pos>("pos")
        .control<&SndBuf::setLoop, &SndBuf::loop>("loop")
        .control<&SndBuf::setInterp, &SndBuf::interp>("interp")
        .control<&SndBuf::setRate, &SndBuf::rate>("rate")
        .control<&SndBuf::setRate, &SndBuf::rate>("play")
        .control<&SndBuf::setFreq, &SndBuf::freq>("freq")
        .control<&SndBuf::setPhase, &SndBuf::phase>("phase")
        .control<&SndBuf::setChannel, &SndBuf::channel>("channel")
        .method<&SndBuf::phaseOffset>("float phaseOffset(float value)")
        .control<&SndBuf::setChunks, &SndBuf::chunks>("chunks")
        .method<&SndBuf::samples>("int samples()")
        .method<&SndBuf::length>("dur length()")
        .method<&SndBuf::channels>("int channels()")
        .method<&SndBuf::valueAt>("float valueAt(int pos)")
        .end();
}

bool declare_dyno(Murvo_Env& env) {
    return declare_ugen<Dyno>(env, "Dyno")
        .method<&Dyno::limit>("void limit()")
        .method<&Dyno::compress>("void compress()")
        .method<&Dyno::gate>("void gate()")
        .method<&Dyno::expand>("void expand()")
        .method<&Dyno::duck>("void duck()")
        .control<&Dyno::setThresh, &Dyno::thresh>("thresh")
        .control<&Dyno::setAttackTime, &Dyno::attackTime>("dur attackTime")
        .control<&Dyno::setReleaseTime, &Dyno::releaseTime>("dur releaseTime")
        .control<&Dyno::setRatio, &Dyno::getRatio>("ratio")
        .control<&Dyno::setSlopeBelow, &Dyno::slopeBelow>("slopeBelow")
        .control<&Dyno::setSlopeAbove, &Dyno::slopeAbove>("slopeAbove")
        .control<&Dyno::setSideInput, &Dyno::sideInput>("sideInput")
        .control<&Dyno::setExternalSideInput, &Dyno::externalSideInput>("externalSideInput")
        .end();
}

}  // namespace

bool xxx_query(Murvo_DL_Query* query) {
    Murvo_Env& env = *Murvo_Env::instance();
    // Each name is registered under its lower-case spelling, such as "delayp" for "DelayP". This
    // comes before the classes are declared, so it works from the names alone.
    for (const char* name : {"DAC", "ADC", "Pan2", "Mix2", "Gain", "Noise", "CNoise", "Impulse", "Step",
                             "HalfRect", "FullRect", "ZeroX", "DelayP", "SndBuf"}) {
        type_engine_register_deprecate(env, tolower(name), name);
    }
    return declare_stereo_classes(env) && declare_basic_generators(env) && declare_delayp(env) &&
           declare_sndbuf(env) && declare_dyno(env) && lisa_query(query);
}

}  // namespace murvo
