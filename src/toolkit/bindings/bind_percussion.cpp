// Bars, bowls and the mesh in the language.
#include "toolkit/bindings/families.h"
#include "toolkit/bindings/instrument_rows.h"
#include "toolkit/instruments/percussion/banded_wg.h"
#include "toolkit/instruments/percussion/mesh2d.h"
#include "toolkit/instruments/percussion/modal_bar.h"

namespace murvo::zil {

namespace {

// A refused mode answers 0, and so does mode 0 when accepted, so a script cannot tell those apart
// by the answer. An accepted mode 3 answers 3.
int select_mode(ModalBar& bar, int mode) {
    return bar.selectMode(mode) ? mode : 0;
}

// The rows modeRatio, modeRadius and modeGain carry no mode number: they act on the mode selected
// through mode, so a script has to select first and then set. Volume is written as a controller
// message but read through an ordinary getter. The vibrato rows come from a shared helper, added
// in the middle of the chain.
bool declare_modal_bar(Murvo_Env& env) {
    return declare_instrument<ModalBar>(env, "ModalBar")
        .method<&ModalBar::strike>("float strike(float value)")
        .method<&ModalBar::damp>("float damp(float value)")
        .method<trigger<ModalBar, &ModalBar::clear>>("float clear(float value)")
        .control<&ModalBar::selectPreset, &ModalBar::getPreset>("preset")
        .control<&ModalBar::setStickHardness, &ModalBar::getStickHardness>("stickHardness")
        .control<&ModalBar::setStrikePosition, &ModalBar::getStrikePosition>("strikePosition")
        .with(vibrato_rows<ModalBar>)
        .control<&ModalBar::setDirectGain, &ModalBar::getDirectGain>("directGain")
        .control<&ModalBar::setMasterGain, &ModalBar::getMasterGain>("masterGain")
        .control<select_mode, &ModalBar::getSelectedMode>("mode")
        .control<&ModalBar::setSelectedRatio, &ModalBar::getSelectedRatio>("modeRatio")
        .control<&ModalBar::setSelectedRadius, &ModalBar::getSelectedRadius>("modeRadius")
        .control<&ModalBar::setSelectedGain, &ModalBar::getSelectedGain>("modeGain")
        .control<controller<ModalBar::kVolume>, &ModalBar::getVolume>("volume")
        .end();
}

// A script gives startBowing only an amplitude, and the lambda supplies the bow rate in force at
// that moment. A script that wants another rate therefore sets bowRate before it starts to bow.
// Pressure, motion, integration constant and modes gain are written as controller messages, while
// the preset, the strike position and the bow rate have setters of their own.
bool declare_banded_wg(Murvo_Env& env) {
    return declare_instrument<BandedWG>(env, "BandedWG")
        .messages(false)
        .method<&BandedWG::pluck>("float pluck(float value)")
        .method("float startBowing(float value)",
                [](BandedWG& self, double amplitude) { self.startBowing(amplitude, self.getBowRate()); })
        .method<&BandedWG::stopBowing>("float stopBowing(float value)")
        .control<&BandedWG::setBowRate, &BandedWG::getBowRate>("bowRate")
        .control<controller<BandedWG::kBowPressure>, &BandedWG::getBowPressure>("bowPressure")
        .control<controller<BandedWG::kBowMotion>, &BandedWG::getBowMotion>("bowMotion")
        .control<controller<BandedWG::kIntegration>, &BandedWG::getIntegrationConstant>("integrationConstant")
        .control<controller<BandedWG::kModesGain>, &BandedWG::getModesGain>("modesGain")
        .control<&BandedWG::setPreset, &BandedWG::getPreset>("preset")
        .control<&BandedWG::setStrikePosition, &BandedWG::getStrikePosition>("strikePosition")
        .end();
}

/// To scripts the mesh is no instrument but a resonator for its input.
bool declare_mesh(Murvo_Env& env) {
    // Since this is a plain declare_unit and not declare_instrument, the note and controller
    // methods have to be listed by hand. Here noteOn takes a note and a velocity. The sizes nx and
    // ny are methods in pairs, one to write and one to read, while decay and inputPosition have no
    // form that reads them back.
    return declare_unit<Mesh2D>(env, "Mesh2D")
        .method<&Mesh2D::setNX>("int nx(int value)")
        .method<&Mesh2D::getNX>("int nx()")
        .method<&Mesh2D::setNY>("int ny(int value)")
        .method<&Mesh2D::getNY>("int ny()")
        .method<&Mesh2D::setInputPosition>("float inputPosition(float xval, float yval)")
        .method<echoing<Mesh2D, &Mesh2D::setDecay>>("float decay(float value)")
        .method<&Mesh2D::energy>("float energy()")
        .method<&Mesh2D::noteOn>("float noteOn(float note, float vel)")
        .method<&Mesh2D::noteOff>("float noteOff(float value)")
        .method<&Mesh2D::controlChange>("int controlChange(int ctrl, float value)")
        .end();
}

}  // namespace

// A failure in one declaration keeps the later ones from running and is passed on as false.
bool declare_percussion(Murvo_Env& env) {
    return declare_modal_bar(env) && declare_banded_wg(env) && declare_mesh(env);
}

}  // namespace murvo::zil
