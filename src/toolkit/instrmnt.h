// The base of every instrument: how it is played, and the controller convention that all share.
#pragma once

#include "toolkit/zil.h"

namespace murvo::zil {

/// By itself it is silent and ignores its player.
class Instrmnt : public Zil {
public:
    /// The controller value that stands for 1.0.
    static constexpr double kControlScale = 128.0;

    virtual ~Instrmnt() = default;

    virtual void noteOn(double /*frequency*/, double /*amplitude*/) {}
    virtual void noteOff(double /*amplitude*/) {}
    virtual void setFrequency(double /*frequency*/) { warn("Instrmnt: virtual setFrequency function call!"); }
    /// The value is on the scale 0 to `kControlScale`.
    virtual void controlChange(int /*number*/, double /*value*/) {}
    virtual double tick() { return 0.0; }

    double getFrequency() const { return frequency_; }
    double lastOut() const { return lastOutput_; }
    double lastOutLeft() const { return 0.5 * lastOutput_; }
    double lastOutRight() const { return 0.5 * lastOutput_; }

protected:
    /// Brings a controller value to 0..1, with the instrument's line when it lies outside. NaN is too low.
    static double normalizeControl(const char* instrument, double value) {
        const double norm = value / kControlScale;
        if (!(norm >= 0)) {
            warn("%s: Control value less than zero!", instrument);
            return 0.0;
        }
        if (norm > 1) {
            warn("%s: Control value exceeds nominal range!", instrument);
            return 1.0;
        }
        return norm;
    }

    static void warnUndefinedControl(const char* instrument, int number) {
        warn("%s: Undefined Control Number (%d)!!", instrument, number);
    }

    double frequency_ = 0.0;  ///< Hz, as `setFrequency` accepted it
    double lastOutput_ = 0.0;
};

}  // namespace murvo::zil
