// Struck bars, bells and blocks of four modes each.
#pragma once

#include <iterator>

#include "toolkit/instruments/percussion/modal.h"

namespace murvo::zil {

class ModalBar final : public Modal {
public:
    enum Controller {
        kDirectGain = 1,
        kStickHardness = 2,
        kStrikePosition = 4,
        kVibratoFreq = 7,
        kVibratoGain = 11,
        kPreset = 16,
        kVolume = 128,
    };

    ModalBar() : Modal(kModes) {
        strikeSample_.openFile("special:marmzil1");
        setPreset(0);
        selectMode(0);
    }

    /// The numbers go round the table, in both directions.
    void setPreset(int number) {
        constexpr int kCount = std::size(presets);
        const int row = (number % kCount + kCount) % kCount;
        const Preset& preset = presets[row];
        for (int i = 0; i < kModes; ++i) {
            setRatioAndRadius(i, preset.ratios[i], preset.radii[i]);
            setModeGain(i, preset.gains[i]);
        }
        setStickHardness(preset.stickHardness);
        setStrikePosition(preset.strikePosition);
        setDirectGain(preset.directGain);
        vibrato_.setDepth(row == 1 ? 0.2 : 0.0);
    }

    /// The same, and the number is kept for `getPreset`.
    void selectPreset(int number) { setPreset(preset_ = number); }

    /// From 0 to 1. A harder stick strikes faster and louder.
    void setStickHardness(double hardness) {
        stickHardness_ = within_unit(hardness, "ModalBar: setStickHardness parameter is less than zero!",
                                     "ModalBar: setStickHarness parameter is greater than 1.0!");
        strikeSample_.setRate(0.25 * std::pow(4.0, stickHardness_));
        setMasterGain(0.1 + 1.8 * stickHardness_);
    }

    /// From 0 to 1. Sets the gains of three modes from their shapes, which go on beyond the ends of the bar.
    void setStrikePosition(double position) {
        strikePosition_ = within_unit(position, "ModalBar: setStrikePositions parameter is less than zero!",
                                      "ModalBar: setStrikePosition parameter is greater than 1.0!");
        const double angle = (std::isfinite(position) ? position : strikePosition_) * kPi;
        setModeGain(0, 0.12 * std::sin(angle));
        setModeGain(1, -0.03 * std::sin(0.05 + 3.9 * angle));
        setModeGain(2, 0.11 * std::sin(11 * angle - 0.05));
    }

    void controlChange(int number, double value) override {
        const double norm = normalizeControl("ModalBar", value);
        switch (number) {
        case kDirectGain: return setDirectGain(norm);
        case kStickHardness: return setStickHardness(norm);
        case kStrikePosition: return setStrikePosition(norm);
        case kVibratoFreq: return vibrato_.setSpeed(norm);
        case kVibratoGain: return vibrato_.setGain(norm);
        case kPreset: return setPreset(saturate(value));
        case kVolume: return envelope_.setTarget(volumeSetting_ = norm);
        default: return warnUndefinedControl("ModalBar", number);
        }
    }

    int getPreset() const { return preset_; }
    double getStickHardness() const { return stickHardness_; }
    double getStrikePosition() const { return strikePosition_; }
    double getVolume() const { return volumeSetting_; }

    // Scripts edit one mode at a time. Its ratio and radius are read when it is selected, and a later preset
    // or frequency does not change what they see.

    /// False, and nothing changes, when there is no such mode.
    bool selectMode(int mode) {
        if (mode < 0 || mode >= kModes) return false;
        mode_ = mode;
        modeRatioSetting_ = modes_[mode].ratio;
        modeRadiusSetting_ = modes_[mode].radius;
        return true;
    }

    void setSelectedRatio(double ratio) {
        setRatioAndRadius(mode_, ratio, modeRadiusSetting_);
        modeRatioSetting_ = modes_[mode_].ratio;
    }

    void setSelectedRadius(double radius) {
        setRatioAndRadius(mode_, modeRatioSetting_, radius);
        modeRadiusSetting_ = radius;
    }

    void setSelectedGain(double gain) { setModeGain(mode_, gain); }

    int getSelectedMode() const { return mode_; }
    double getSelectedRatio() const { return modeRatioSetting_; }
    double getSelectedRadius() const { return modeRadiusSetting_; }
    double getSelectedGain() const { return modes_[mode_].filter.getGain(); }

private:
    static constexpr int kModes = 4;

    struct Preset {
        double ratios[kModes], radii[kModes], gains[kModes];
        double stickHardness, strikePosition, directGain;
    };

    // clang-format off
    static constexpr Preset presets[] = {
        // A wooden bar
        {{1.0, 3.99, 10.65, -2443.0}, {0.9996, 0.9994, 0.9994, 0.999}, {0.04, 0.01, 0.01, 0.008},
         0.429688, 0.445312, 0.09375},
        // A metal bar, with tremolo
        {{1.0, 2.01, 3.9, 14.37}, {0.99995, 0.99991, 0.99992, 0.9999}, {0.025, 0.015, 0.015, 0.015},
         0.390625, 0.570312, 0.078125},
        // A bell
        {{1.0, 4.08, 6.669, -3725.0}, {0.999, 0.999, 0.999, 0.999}, {0.06, 0.05, 0.03, 0.02},
         0.609375, 0.359375, 0.140625},
        // A wood block
        {{1.0, 2.777, 7.378, 15.377}, {0.996, 0.994, 0.994, 0.99}, {0.04, 0.01, 0.01, 0.008},
         0.460938, 0.375, 0.046875},
        // The same, ringing
        {{1.0, 2.777, 7.378, 15.377}, {0.99996, 0.99994, 0.99994, 0.9999}, {0.02, 0.005, 0.005, 0.004},
         0.453125, 0.25, 0.101562},
        // A lower block
        {{1.0, 1.777, 2.378, 3.377}, {0.996, 0.994, 0.994, 0.99}, {0.04, 0.01, 0.01, 0.008},
         0.3125, 0.445312, 0.109375},
        // Three modes that beat
        {{1.0, 1.004, 1.013, 2.377}, {0.9999, 0.9999, 0.9999, 0.999}, {0.02, 0.005, 0.005, 0.004},
         0.398438, 0.296875, 0.070312},
        // Two fixed modes
        {{1.0, 4.0, -1320.0, -3960.0}, {0.9996, 0.999, 0.9994, 0.999}, {0.04, 0.01, 0.01, 0.008},
         0.453125, 0.453125, 0.070312},
        // A cluster
        {{1.0, 1.217, 1.475, 1.729}, {0.999, 0.999, 0.999, 0.999}, {0.03, 0.03, 0.03, 0.03},
         0.390625, 0.570312, 0.078125},
    };
    // clang-format on

    int preset_ = 0;
    int mode_ = 0;
    double modeRatioSetting_ = 0.0;
    double modeRadiusSetting_ = 0.0;
    double stickHardness_ = 0.5;
    double strikePosition_ = 0.561;
    double volumeSetting_ = 1.0;
};

}  // namespace murvo::zil
