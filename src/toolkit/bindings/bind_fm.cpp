// The FM instruments in the language.
#include "toolkit/bindings/families.h"
#include "toolkit/bindings/instrument_rows.h"
#include "toolkit/instruments/fm/bee_three.h"
#include "toolkit/instruments/fm/fm_voices.h"
#include "toolkit/instruments/fm/hevy_metl.h"
#include "toolkit/instruments/fm/pellux.h"
#include "toolkit/instruments/fm/perc_flut.h"
#include "toolkit/instruments/fm/quarfy.h"
#include "toolkit/instruments/fm/tube_bell.h"

namespace murvo::zil {

namespace {

/// A bare FM has no settings to read back.
template <auto getter>
double setting(FM& fm) {
    // The check has to come before the getter is called; a bare FM answers 0 for each setting
    // wrapped this way.
    return fm.isBare() ? 0.0 : (fm.*getter)();
}

// The patches name FM as their parent, so the rows they share are declared once, here. Setters are
// bound directly, but each getter goes through setting, because a script may also create a plain
// FM.
bool declare_fm_base(Murvo_Env& env) {
    return declare_instrument<FM>(env, "FM")
        .control<&FM::setModulationDepth, setting<&FM::getModulationDepth>>("lfoDepth")
        .control<&FM::setModulationSpeed, setting<&FM::getModulationSpeed>>("lfoSpeed")
        .control<controller<FM::kAfterTouch>, setting<&FM::getAfterTouch>>("afterTouch")
        .control<&FM::setControl1, setting<&FM::getControl1>>("controlOne")
        .control<&FM::setControl2, setting<&FM::getControl2>>("controlTwo")
        .end();
}

// The binding is returned still open, so that a caller can add rows of its own; the caller has to
// finish it with end().
template <class Instrument>
Binding<Instrument> declare_patch(Murvo_Env& env, std::string_view name) {
    return declare_unit<Instrument, FM>(env, name, "FM");
}

// A control needs a getter, so this one answers 0 whatever was written before.
double unreadable(FMVoices&) {
    return 0.0;
}

/// `vowel` sets the brightness and `spectralTilt` the vowel: scripts rely on it.
bool declare_fm_voices(Murvo_Env& env) {
    // The names are shifted against the controllers they send: vowel sends the modulator level,
    // spectralTilt the vowel and adsrTarget the tilt. Lining them up would change how existing
    // scripts sound.
    return declare_patch<FMVoices>(env, "FMVoices")
        .control<echoing<FMVoices, controller<FMVoices::kModulatorLevel>>, unreadable>("vowel")
        .control<echoing<FMVoices, controller<FMVoices::kVowel>>, unreadable>("spectralTilt")
        .control<echoing<FMVoices, controller<FMVoices::kTilt>>, unreadable>("adsrTarget")
        .end();
}

}  // namespace

// FM has to be declared before the patches that name it as their parent.
bool declare_fm(Murvo_Env& env) {
    return declare_fm_base(env) && declare_patch<BeeThree>(env, "BeeThree").end() && declare_fm_voices(env) &&
           declare_patch<HevyMetl>(env, "HevyMetl").end() && declare_patch<PercFlut>(env, "PercFlut").end() &&
           declare_patch<Pellux>(env, "Pellux").end() && declare_patch<TubeBell>(env, "TubeBell").end() &&
           declare_patch<Quarfy>(env, "Quarfy").end();
}

}  // namespace murvo::zil
