// Small objects shaken together: beads in a gourd, bells, coins in a mug, drops of water, a ratchet.
//
// A shake stores energy. On each sample the objects may collide, the more likely the more there are, and a
// collision adds that energy to the level of a noise which rings a bank of resonators.
#pragma once

#include "base/numeric.h"
#include "toolkit/instrmnt.h"
#include "toolkit/shakers/shaker_setups.h"

namespace murvo::zil {

class Shakers final : public Instrmnt {
public:
    enum Controller : int {
        kResonance = 1,
        kEnergy = 2,
        kDecay = 4,
        kObjects = 11,
        kAfterTouch = 128,
        kSetup = 1071,
    };

    Shakers() { setupNum(0); }

    double tick() override;

    /// The frequency's MIDI note chooses the setup.
    void noteOn(double frequency, double amplitude) override;
    /// Shakes the setup that was chosen last.
    void mz_noteOn(double amplitude);
    void noteOff(double amplitude) override;
    void controlChange(int number, double value) override;

    /// Loads the constants of setup `number` % 23, and returns which that is. The earlier setup's way of
    /// sounding stays until the next note, which loads the constants once more.
    int setupNum(int number);
    /// An unknown name loads setup 0.
    int setupName(std::string_view name);
    int getSetup() const { return setupNumber_; }

    // The controllers in the units of scripts. Loading a setup puts its own raw constants in the getters.
    void setEnergy(double energy);
    void setDecay(double decay);
    void setObjects(double objects);
    void setResonance(double hz);
    double getEnergy() const { return energyCtl_; }
    double getDecay() const { return decayCtl_; }
    double getObjects() const { return objectsCtl_; }
    double getResonance() const { return lastFreq_; }

    /// False when there is no such resonator.
    bool setFreqAndReson(int index, double frequency, double radius);
    void setDecays(double level, double shake);
    void setFinalZs(double z0, double z1, double z2) { outCoef_ = {z0, z1, z2}; }

private:
    struct Resonator {
        /// Returns the new output.
        double ring(double input) {
            const double output = flush_tiny(input - a1 * latest - a2 * previous);
            previous = latest;
            return latest = output;
        }
        void tune(double frequency);

        double a1 = 0.0, a2 = 0.0;
        double latest = 0.0, previous = 0.0;
        double gain = 0.0;  ///< for water, the amplitude of a drop
        double baseFreq = 0.0, liveFreq = 0.0;
        double radius = 0.0;
        double jitter = 0.0;
    };

    std::span<Resonator> used() { return {resonators_.data(), resCount_}; }
    bool ratchetActive() const { return activeSetup_ == kGuiro || activeSetup_ == kWrench; }

    double collision_tick();
    double tbamb_tick();
    double ratchet_tick();
    double wuter_tick();
    bool collides();
    void fadeSound() { soundLevel_ = flush_tiny(soundLevel_ * levelDecay_); }
    void pushOutput(double sum) { outHist_ = {sum, outHist_[0], outHist_[1]}; }
    template <class Input>
    double ringAll(Input inputOf);

    void shake(double amplitude);
    void recoverFromOverflow();
    void scrape(double value);
    void retune(double value);
    void controlDecay(double value);
    void controlObjects(double value);
    double objectGain() const;
    void rebuildGains(double decayValue);

    int setupNumber_ = 0;  ///< chosen last
    int activeSetup_ = 0;  ///< whose tick runs, and whose constants the controllers use
    double lastFreq_ = 220.0;
    double energyCtl_ = 0.0, decayCtl_ = 0.0, objectsCtl_ = 0.0;

    double objectCount_ = 0.0;
    double shakeLevel_ = 0.0, shakeDecay_ = 0.0;
    double soundLevel_ = 0.0, levelDecay_ = 0.0;
    double gainScale_ = 0.0;
    std::array<Resonator, 8> resonators_;
    size_t resCount_ = 0;
    ShakerSetup::Taps outCoef_{1.0, 0.0, 0.0};
    ShakerSetup::Taps outHist_{};  ///< newest first

    int64_t teethLeft_ = 0;
    int lastTeethValue_ = 0;
    double ratchetEnergy_ = 0.0;
    double ratchetPhase_ = 0.0;  ///< falls from 1 to 0 over a tooth
    double ratchetStep_ = 0.0005;
};

}  // namespace murvo::zil
