/*
 * Turns shakes into sound, one sample at a time. Notes and the energy controller add to
 * `shakeLevel_`, and `tick` lets `activeSetup_` choose one of four models, in which random
 * collisions feed `soundLevel_` and noise at that level drives the resonators. `setupNum` loads a
 * setup's constants but leaves `activeSetup_` to its callers, so the two setup numbers can differ
 * until the next note. The ratchets count teeth instead of letting the energy run down.
 */
#include "toolkit/shakers/shakers.h"

#include <algorithm>

#include "toolkit/filters/fixed_filter.h"
#include "toolkit/sources/noise.h"
#include "ugen/util_math.h"

namespace murvo::zil {

namespace {

// A shake of amplitude 1 adds a tenth of this, 200. With a decay of 0.999 that lasts about 6500
// samples before it reaches `kLeastEnergy`.
constexpr double kMostEnergy = 2000.0;
/// A shake with no more energy than this is over.
constexpr double kLeastEnergy = 0.3;
constexpr double kOutputScale = 0.0001;
/// The controller value that leaves a setup as it is.
constexpr double kNeutral = 64.0;

/// The tube of the tuned bamboo that was struck last, by any instrument.
size_t struck_tube = 0;

}  // namespace

// Reads the radius, which must therefore be set first. `a2` depends on the radius alone and needs
// no change here.
void Shakers::Resonator::tune(double frequency) {
    a1 = root_pair_coefficient(frequency, radius);
}

double Shakers::tick() {
    // This test comes before the one for energy, because a ratchet sounds for as long as it has
    // teeth left, whatever the shake's energy.
    if (ratchetActive()) return lastOutput_ = teethLeft_ > 0 ? ratchet_tick() * kOutputScale : 0.0;
    if (shakeLevel_ <= kLeastEnergy) return lastOutput_ = 0.0;
    shakeLevel_ *= shakeDecay_;
    switch (activeSetup_) {
    case kWaterDrops: return lastOutput_ = wuter_tick() * kOutputScale;
    case kTunedBamboo: return lastOutput_ = tbamb_tick();
    default: return lastOutput_ = collision_tick();
    }
}

bool Shakers::collides() {
    if (!(objectCount_ > float_random(1024))) return false;
    soundLevel_ += shakeLevel_;
    return true;
}

/// Gives each resonator `inputOf(index)`, and filters the sum of their outputs of the sample before.
template <class Input>
double Shakers::ringAll(Input inputOf) {
    double sum = 0.0;
    for (size_t i = 0; i < resCount_; ++i) {
        sum += resonators_[i].gain * resonators_[i].latest;
        resonators_[i].ring(inputOf(i));
    }
    pushOutput(sum);
    const double out = outCoef_[0] * outHist_[0] + outCoef_[1] * outHist_[1] + outCoef_[2] * outHist_[2];
    return std::clamp(out * kOutputScale, -1.0, 1.0);
}

double Shakers::collision_tick() {
    if (collides()) {
        for (Resonator& resonator : used()) {
            // Detunes around `liveFreq` without changing it, so collisions do not add up to a
            // drift: 5600 Hz with a jitter of 0.05 stays within 5320 and 5880.
            if (resonator.jitter != 0)
                resonator.tune(resonator.liveFreq * (1 + resonator.jitter * noise_tick()));
        }
    }
    const double excitation = soundLevel_ * noise_tick();
    fadeSound();
    return ringAll([&](size_t) { return excitation; });
}

double Shakers::tbamb_tick() {
    if (collides()) struck_tube = my_random(7);
    const double excitation = soundLevel_ * noise_tick();
    fadeSound();
    // Only the struck tube gets noise, but the others are still run with zero input, so that they
    // ring out.
    return ringAll([&](size_t tube) { return tube == struck_tube ? excitation : 0.0; });
}

double Shakers::ratchet_tick() {
    // The fall slows as the phase does, since `ratchetEnergy_` is the phase of the sample before.
    // With a step of 0.0005 a tooth takes about 800 samples, with 0.004 about 200.
    ratchetPhase_ = flush_tiny(ratchetPhase_ - (0.002 * ratchetEnergy_ + ratchetStep_));
    if (ratchetPhase_ < 0) {
        ratchetPhase_ = 1.0;
        --teethLeft_;
    }
    ratchetEnergy_ = ratchetPhase_;

    if (objectCount_ > my_random(1024)) soundLevel_ += 512 * ratchetPhase_ * ratchetEnergy_;
    const double excitation = noise_tick() * ratchetPhase_ * soundLevel_;
    fadeSound();

    double sum = 0.0;
    for (Resonator& resonator : std::span(resonators_).first<2>()) {
        sum += resonator.gain * resonator.latest;
        resonator.ring(excitation);
    }
    pushOutput(sum);
    // The same taps as `kBandpass`, built in, so `outCoef_` plays no part for a ratchet.
    return outHist_[0] - outHist_[2];
}

double Shakers::wuter_tick() {
    const auto drops = std::span(resonators_).first<3>();
    if (objectCount_ > my_random(32767)) {
        // A drop replaces the sound level, where a collision in the other models adds to it.
        soundLevel_ = shakeLevel_;
        const int size = std::min(my_random(3), 2);
        // With noise from -1 to 1, size 0 lies between 300 and 600 Hz, size 1 between 450 and 750,
        // and size 2 between 600 and 900.
        drops[size].baseFreq = (0.75 + 0.25 * size + 0.25 * noise_tick()) * 600;
        drops[size].gain = std::fabs(noise_tick());
    }
    fadeSound();
    const double excitation = soundLevel_ * noise_tick();

    double sum = 0.0;
    for (Resonator& drop : drops) {
        // The gain shrinks by the radius on each sample. From 1 it takes about 4600 samples to
        // reach 0.001, where the rise below stops with the pitch some 58% higher.
        drop.gain = flush_tiny(drop.gain * drop.radius);
        // A drop's pitch rises for as long as it sounds.
        if (drop.gain > 0.001) drop.tune(drop.baseFreq *= 1.0001);
        sum += drop.gain * drop.ring(excitation * drop.gain);
    }
    pushOutput(4 * sum);
    return outHist_[2] - outHist_[0];
}

void Shakers::noteOn(double frequency, double amplitude) {
    // 220 Hz is note 57, and the extra 0.01 keeps rounding errors from dropping it to 56. 57 % 32
    // is 25, which `setupNum` then wraps to 2.
    setupNumber_ = saturate(12 * std::log(frequency / 220) / std::log(2.0) + 57.01) % 32;
    mz_noteOn(amplitude);
}

void Shakers::mz_noteOn(double amplitude) {
    if (setupNumber_ != activeSetup_) activeSetup_ = setupNum(setupNumber_);
    shake(amplitude);
    if (ratchetActive()) ++teethLeft_;
}

// Silences the next sample at once, but the resonators keep their state and go on from it after
// the next shake.
void Shakers::noteOff(double) {
    shakeLevel_ = 0.0;
    if (ratchetActive()) teethLeft_ = 0;
}

void Shakers::shake(double amplitude) {
    // Must come before the sum, because `std::min` would hand a NaN already in the level straight
    // back.
    recoverFromOverflow();
    if (!std::isnan(amplitude))
        shakeLevel_ = std::min(shakeLevel_ + amplitude * kMostEnergy * 0.1, kMostEnergy);
}

/// Controllers far out of range can leave infinities and NaN in the loops, where they would stay for good.
void Shakers::recoverFromOverflow() {
    const auto finite = [](auto... values) { return (std::isfinite(values) && ...); };
    if (!finite(shakeLevel_) || shakeLevel_ < -kMostEnergy) shakeLevel_ = 0.0;
    if (finite(soundLevel_, outHist_[0], outHist_[1], outHist_[2]) &&
        std::ranges::all_of(resonators_, [&](const Resonator& r) { return finite(r.latest, r.previous); })) {
        return;
    }
    soundLevel_ = 0.0;
    outHist_ = {};
    for (Resonator& resonator : resonators_) resonator.latest = resonator.previous = 0.0;
}

void Shakers::controlChange(int number, double value) {
    const double norm = normalizeControl("Shakers", value);
    switch (number) {
    case kEnergy:
    case kAfterTouch:
        shake(norm);
        if (ratchetActive()) scrape(value);
        break;
    case kDecay: controlDecay(value); break;
    case kObjects: controlObjects(value); break;
    case kResonance: retune(value); break;
    // Unlike a bare call of `setupNum`, this switches the way of sounding immediately.
    case kSetup: activeSetup_ = setupNum(saturate(value + 0.5)); break;
    default: warnUndefinedControl("Shakers", number);
    }
}

/// The further the controller has moved, the more teeth sound, and the faster.
void Shakers::scrape(double value) {
    // A move from 80 to 100 gives 20 teeth and a step of 0.004. A repeated value gives no teeth,
    // and so silence.
    teethLeft_ = saturate(std::fabs(value - lastTeethValue_));
    ratchetStep_ = teethLeft_ * 0.0002;
    lastTeethValue_ = saturate(value);
}

void Shakers::retune(double value) {
    const bool narrow =
        activeSetup_ == kSekere || activeSetup_ == kTambourine || activeSetup_ == kSleighBells;
    // Starts from `baseFreq` each time, so moves do not accumulate. A value of 128 multiplies the
    // pitch by about 2.6, or by 1.67 for the narrow setups.
    const double ratio = std::pow(narrow ? 1.008 : 1.015, value - kNeutral);
    for (Resonator& resonator : used()) resonator.tune(resonator.liveFreq = resonator.baseFreq * ratio);
}

void Shakers::controlDecay(double value) {
    if (ratchetActive()) return;
    const ShakerSetup& setup = shaker_setup(activeSetup_);
    // For setup 0, a value of 128 gives 0.999 + 0.9 * 0.001 = 0.9999. A scale below 1 keeps the
    // decay under 1 there, so the shake still ends.
    shakeDecay_ =
        setup.shakeDecay + (value - kNeutral) * setup.decayScale * (1 - setup.shakeDecay) / kNeutral;
    rebuildGains(value);
}

void Shakers::controlObjects(double value) {
    const ShakerSetup& setup = shaker_setup(activeSetup_);
    objectCount_ = value * setup.objects / kNeutral + (activeSetup_ == kBamboo ? 0.3 : 1.1);
    // A ratchet's `shakeDecay` is 1, which would make the range below zero and the division
    // meaningless.
    if (ratchetActive()) return rebuildGains(kNeutral);
    const double decayRange = setup.decayScale * (1 - setup.shakeDecay);
    // Inverts the formula of `controlDecay` to find the decay value now in force, so that changing
    // the objects keeps its loudness: 0.9999 in setup 0 gives back 128.
    rebuildGains(kNeutral * (shakeDecay_ - setup.shakeDecay) / decayRange + kNeutral);
}

/// More objects collide more often, so each is made quieter.
double Shakers::objectGain() const {
    // With a scale of 20, 25 objects give about 2.58 and 50 give about 1.56. The count must be
    // above 0.
    return std::log(objectCount_) * gainScale_ / objectCount_;
}

/// A longer decay is made quieter too. Of the setups' own balances only three survive this.
void Shakers::rebuildGains(double decayValue) {
    const bool balanced = activeSetup_ == kTambourine || activeSetup_ == kSleighBells || activeSetup_ == kCan;
    const std::span modes = shaker_setup(activeSetup_).modes;
    const double loudness = (kControlScale - decayValue) / 100 + 0.36;
    for (size_t i = 0; i < resCount_; ++i) {
        // The bounds check matters when `setupNum` has loaded a setup with more modes than the
        // active one, say 5 over 3.
        const double balance = balanced && i < modes.size() ? modes[i].gain : 1.0;
        resonators_[i].gain = objectGain() * balance * loudness;
    }
}

int Shakers::setupNum(int number) {
    // The remainder of a negative number is not positive in C++, so `max` turns it into setup 0.
    setupNumber_ = std::max(number % kShakerSetups, 0);
    const ShakerSetup& setup = shaker_setup(setupNumber_);
    // The count and the scale must be set before the loop, where `objectGain` reads them.
    objectCount_ = setup.objects;
    gainScale_ = setup.gainScale;
    setDecays(setup.levelDecay, setup.shakeDecay);

    resCount_ = 0;
    for (const ShakerMode& mode : setup.modes) {
        setFreqAndReson(resCount_, mode.frequency, mode.radius);
        resonators_[resCount_].gain = mode.gain * objectGain();
        resonators_[resCount_++].jitter = mode.jitter;
    }

    if (setupNumber_ == kGuiro || setupNumber_ == kWrench) {
        teethLeft_ = 10;
        // From 0, the first tick falls below zero at once, which spends a tooth and starts the
        // next at full phase.
        ratchetPhase_ = 0.0;
    } else {
        outCoef_ = setup.taps;
    }

    energyCtl_ = ratchetEnergy_;
    decayCtl_ = shakeDecay_;
    objectsCtl_ = objectCount_;
    return setupNumber_;
}

int Shakers::setupName(std::string_view name) {
    for (int number = 0; number < kShakerSetups; ++number) {
        if (shaker_setup(number).name == name) return setupNum(number);
    }
    return setupNum(0);
}

void Shakers::setEnergy(double energy) {
    controlChange(kEnergy, (energyCtl_ = energy) * kControlScale);
}

void Shakers::setDecay(double decay) {
    controlChange(kDecay, (decayCtl_ = decay) * kControlScale);
}

void Shakers::setObjects(double objects) {
    controlChange(kObjects, objectsCtl_ = objects);
}

void Shakers::setResonance(double hz) {
    // The controller works in MIDI notes, so about 330 Hz, note 64, leaves the setup's own tuning.
    controlChange(kResonance, ftom(lastFreq_ = hz));
}

bool Shakers::setFreqAndReson(int index, double frequency, double radius) {
    if (index < 0 || index >= std::ssize(resonators_)) return false;
    Resonator& resonator = resonators_[index];
    resonator.radius = radius;
    resonator.a2 = radius * radius;
    // Sets both frequencies, which discards any shift by the resonance controller.
    resonator.tune(resonator.baseFreq = resonator.liveFreq = frequency);
    return true;
}

void Shakers::setDecays(double level, double shake) {
    levelDecay_ = level;
    shakeDecay_ = shake;
}

}  // namespace murvo::zil
