/*
 * Builds the operators from a patch and turns notes and controller values into their gains,
 * envelopes and wave steps. Each operator keeps an unbent step, worked out from the base frequency
 * and its ratio, and bendPitches scales that step afresh for each sample so that the vibrato never
 * accumulates. Waves have to be loaded before ratios are set, since the wave itself converts a
 * frequency to a step.
 */
#include "toolkit/instruments/fm/fm.h"

#include <utility>

#include "base/util_string.h"
#include "toolkit/instruments/vibrato.h"

namespace murvo::zil {

FM::FM(int operators) {
    if (operators < 1) {
        handleError(
            format("[murvo](via FM): Invalid number of operators (%d) argument to constructor!", operators),
            ZilError::BAD_ARGUMENT);
    }
    operators_.resize(operators);
    for (Operator& op : operators_) op.adsr.finish();
    // With b0 = 1 and b1 = 0 this makes the feedback filter x[n] - x[n-2], which blocks 0 Hz and
    // half the sample rate. The gain of 0 keeps the path silent until a patch sets its own.
    twoZero_.setB2(-1.0);
    twoZero_.setGain(0.0);
    frequency_ = baseFrequency_;
}

FM::FM(const Patch& patch) : FM(std::size(patch.operators)) {
    const char* const waves[] = {"special:sinewave", "special:sinewave", "special:sinewave",
                                 "special:fwavblnk"};
    loadWaves(waves);
    for (int i = 0; const auto& settings : patch.operators) {
        Operator& op = operators_[i];
        op.level = settings.level;
        // Level 99 gives a gain of 1, and level 95 gives 0.933033^4, about 0.76.
        op.gain = gainTable[op.level];
        op.adsr.setAllTimes(settings.attackTime, settings.decayTime, settings.sustainLevel,
                            settings.releaseTime);
        setRatio(i++, settings.ratio);
    }
    twoZero_.setGain(patch.feedbackGain);
    setModulationSpeed(patch.modulationSpeed);
    setModulationDepth(patch.modulationDepth);
}

double FM::tick() {
    if (!std::exchange(reportedBare_, true)) warn("error : FM tick is virtual!");
    return 0.0;
}

void FM::noteOn(double frequency, double amplitude) {
    // Recomputed from the level at each note, so a gain set through setGain lasts only until the
    // next call of this method.
    for (Operator& op : operators_) op.gain = amplitude * gainTable[op.level];
    // A virtual call: a subclass that transposes or picks its own ratios does so here as well.
    setFrequency(frequency);
    keyOn();
}

void FM::setFrequency(double frequency) {
    if (isBare()) return;
    setBaseFrequency(frequency);
    for (Operator& op : operators_) op.wave.setStep(op.step);
}

void FM::setBaseFrequency(double frequency) {
    frequency_ = baseFrequency_ = frequency;
    for (Operator& op : operators_) op.step = op.wave.stepFor(baseFrequency_ * op.ratio);
}

void FM::controlChange(int number, double value) {
    if (isBare()) return;
    // Clamped before the switch, so the setters below receive 0 to 1. A value of 64 becomes 0.5,
    // which setControl1 and setControl2 store as the neutral 1.0.
    const double norm = normalizeControl("FM", value);
    switch (number) {
    case kModDepth: return setModulationDepth(norm);
    case kControl1: return setControl1(norm);
    case kControl2: return setControl2(norm);
    case kModSpeed: return setModulationSpeed(norm * kFastestVibrato);
    case kAfterTouch:
        for (size_t i : {1, 3}) {
            // An instrument may have fewer than four operators.
            if (i < operators_.size()) operators_[i].adsr.setTarget(norm);
        }
        return;
    default: return warnUndefinedControl("FM", number);
    }
}

void FM::keyOn() {
    for (Operator& op : operators_) op.adsr.keyOn();
}

void FM::keyOff() {
    for (Operator& op : operators_) op.adsr.keyOff();
}

void FM::loadWaves(const char* const* names) {
    // Reads one name per operator, so the array must hold at least that many.
    for (Operator& op : operators_) op.wave = WaveLoop(*names++, true);
}

void FM::setRatio(int waveIndex, double ratio) {
    if (!valid_index(waveIndex, operators_.size(), "FM", "setRatio", "waveIndex")) return;
    Operator& op = operators_[waveIndex];
    op.ratio = ratio;
    op.step = op.wave.stepFor(baseFrequency_ * ratio);
    op.wave.setFrequency(ratio > 0 ? baseFrequency_ * ratio : ratio);
}

void FM::setGain(int waveIndex, double gain) {
    if (!valid_index(waveIndex, operators_.size(), "FM", "setGain", "waveIndex")) return;
    operators_[waveIndex].gain = gain;
}

}  // namespace murvo::zil
