// Declares the live sampler. What concerns a voice comes in two forms: with its number, and for voice 0.

#include "base/util_string.h"
#include "compiler/binding.h"
#include "ugen/sampling/lisa.h"
#include "ugen/ugen_xxx.h"

namespace murvo {

namespace {

/// Calls `action` on a voice. For a voice that does not exist nothing happens, and the result is 0.
template <auto action, class... Args>
auto on_voice(LiSa& lisa, int number, Args... args) {
    // The type of the fallback is taken from the call itself, so both branches agree. If the
    // action returns nothing, the fallback becomes `void()`, which is valid, and one template
    // serves both kinds.
    LiSaVoice* voice = lisa.voice(number);
    return voice ? std::invoke(action, *voice, args...) : decltype(std::invoke(action, *voice, args...))();
}

// Voice 0 goes through the same lookup as any other number, so the rule for a voice that does not
// exist holds here too.
template <auto action, class... Args>
auto on_first_voice(LiSa& lisa, Args... args) {
    return on_voice<action>(lisa, 0, args...);
}

template <auto setter, auto getter, class Value>
Value set_and_get(LiSaVoice& voice, Value value) {
    (voice.*setter)(value);
    // Reads the value back instead of repeating the argument, so if the setter alters it, the
    // script gets what the voice really holds.
    return (voice.*getter)();
}

/// The four rows of a voice's control. For an int control the second and third have the same signature, and
/// the later one wins: `loop(1)` sets voice 0.
template <auto setter, auto getter>
auto voice_control(const char* type, const char* name) {
    using Value = std::invoke_result_t<decltype(getter), LiSaVoice>;
    // For "float" and "rate" the rows are `float rate(int voice, float val)`, `float rate(int
    // voice)`, `float rate(float val)` and `float rate()`. The value type comes from the getter,
    // so `type` must be the script's name for that same type.
    return [=](Binding<LiSa>& rows) {
        // It has to be a constant because it is used as a template argument of `on_voice` below.
        constexpr auto set = set_and_get<setter, getter, Value>;
        rows.method<on_voice<set, Value>>(format("%s %s(int voice, %s val)", type, name, type))
            .template method<on_voice<getter>>(format("%s %s(int voice)", type, name))
            .template method<on_first_voice<set, Value>>(format("%s %s(%s val)", type, name, type))
            .template method<on_first_voice<getter>>(format("%s %s()", type, name));
    };
}

// Returns the toggle as given, so the result also tells whether the voice was there: `play(3, 1)`
// gives 1 if voice 3 exists and 0 if it does not.
int start_play(LiSaVoice& voice, int toggle) {
    voice.play(toggle);
    return toggle;
}

}  // namespace

bool lisa_query(Murvo_DL_Query*) {
    using Voice = LiSaVoice;
    // The gain of a voice has rows only with a voice number, so it is bound by hand instead of
    // through `voice_control`, which would add the two short forms as well.
    constexpr auto set_gain = set_and_get<&Voice::setGain, &Voice::gain, double>;
    // Rows for a voice spell out their argument types, such as `double`, because there is no call
    // here from which to deduce them. Both `float` and `dur` arrive as `double`. The rows `track`
    // and `sync` share one setter and getter, so they are two names for the same setting.
    return declare_ugen<LiSa>(*Murvo_Env::instance(), "LiSa")
        .control<&LiSa::setDuration, &LiSa::duration>("dur duration")
        .method<&LiSa::record>("int record(int toggle)")
        .method<on_voice<start_play, int>>("int play(int voice, int toggle)")
        .method<on_first_voice<start_play, int>>("int play(int toggle)")
        .with(voice_control<&Voice::setRate, &Voice::rate>("float", "rate"))
        .with(voice_control<&Voice::setPlayPos, &Voice::playPos>("dur", "playPos"))
        .control<&LiSa::setRecPos, &LiSa::recPos>("dur recPos")
        .with(voice_control<&Voice::setLoopStart, &Voice::loopStart>("dur", "loopStart"))
        .with(voice_control<&Voice::setLoopEnd, &Voice::loopEnd>("dur", "loopEnd"))
        .with(voice_control<&Voice::setLoop, &Voice::loop>("int", "loop"))
        .with(voice_control<&Voice::setBi, &Voice::bi>("int", "bi"))
        .control<&LiSa::setLoopEndRec, &LiSa::loopEndRec>("dur loopEndRec")
        .control<&LiSa::setLoopRec, &LiSa::loopRec>("loopRec")
        .method<&LiSa::setValueAt>("float valueAt(float val, dur index)")
        .method<&LiSa::valueAt>("float valueAt(dur index)")
        .method<on_voice<set_gain, double>>("float voiceGain(int voice, float val)")
        .method<on_voice<&Voice::gain>>("float voiceGain(int voice)")
        .control<&LiSa::setFeedback, &LiSa::feedback>("feedback")
        .method<&LiSa::clear>("void clear()")
        .method<&LiSa::getVoice>("int getVoice()")
        .control<&LiSa::setMaxVoices, &LiSa::maxVoices>("maxVoices")
        .method<on_voice<&Voice::rampUp, double>>("void rampUp(int voice, dur val)")
        .method<on_voice<&Voice::rampDown, double>>("void rampDown(int voice, dur val)")
        .method<&LiSa::setRecRamp>("dur recRamp(dur val)")
        .method<on_first_voice<&Voice::rampUp, double>>("void rampUp(dur val)")
        .method<on_first_voice<&Voice::rampDown, double>>("void rampDown(dur val)")
        .method<on_voice<&Voice::value, double>>("dur value(int voice, dur val)")
        .method<on_first_voice<&Voice::value, double>>("dur value(dur val)")
        .control<&LiSa::setTrack, &LiSa::track>("track")
        .control<&LiSa::setTrack, &LiSa::track>("sync")
        .end();
}

}  // namespace murvo
