// A sampled drum kit of four voices. A note's frequency names the drum, by its General MIDI key.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/files/wv_in.h"
#include "toolkit/filters/one_pole.h"
#include "toolkit/instrmnt.h"

namespace murvo::zil {

inline constexpr const char* waveNames[] = {
    "special:dope",     "special:bassdrum", "special:snardrum", "special:tomlowdr",
    "special:tommiddr", "special:tomhidrm", "special:hihatcym", "special:ridecymb",
    "special:crashcym", "special:cowbell1", "special:tambourn",
};

/// For each key, an index into `waveNames`.
inline constexpr auto genMIDIMap = [] {
    std::array<uint8_t, 128> map{};
    map[36] = 1;
    map[38] = map[40] = 2;
    map[41] = map[43] = 3;
    map[45] = map[47] = 4;
    map[48] = map[50] = 5;
    map[42] = map[44] = 6;
    map[46] = 7;
    map[49] = 8;
    map[56] = 9;
    map[54] = 10;
    return map;
}();

class Drummer final : public Instrmnt {
public:
    Drummer() { drums_.reserve(kVoices); }

    /// The sum is not kept as the last output.
    double tick() override {
        std::erase_if(drums_, [](const Drum& drum) { return drum.wave.isFinished(); });
        double sum = 0.0;
        for (Drum& drum : drums_) sum += drum.filter.tick(drum.wave.tick());
        return sum;
    }

    /// Throws `ZilError`, with the kit as it was, when the drum has no sample.
    void noteOn(double instrument, double amplitude) override {
        if (!(amplitude >= 0)) return warn("Drummer: noteOn amplitude parameter is less than 0.0!");
        if (amplitude > 1) {
            warn("Drummer: noteOn amplitude parameter is greater than 1.0!");
            amplitude = 1.0;
        }
        const double key = std::trunc(12 * std::log(instrument / 220.0) / std::log(2.0) + 57.01);
        if (!(key >= 0 && key < genMIDIMap.size())) return;

        OnePole& filter = restart(static_cast<int>(key)).filter;
        filter.setPole(0.999 - 0.6 * amplitude);
        filter.setGain(amplitude);
    }

    void noteOff(double amplitude) override {
        for (Drum& drum : drums_) drum.filter.setGain(0.01 * amplitude);
    }

private:
    static constexpr size_t kVoices = 4;
    static constexpr double kSampleRate = 22050.0;

    struct Drum {
        int note;
        WvIn wave;
        OnePole filter{};
    };

    /// Rewinds the drum when it is sounding. Else it takes a free voice, or the oldest.
    Drum& restart(int note) {
        if (auto drum = std::ranges::find(drums_, note, &Drum::note); drum != drums_.end()) {
            drum->wave.reset();
            return *drum;
        }
        WvIn wave(rawwavePath() + waveNames[genMIDIMap[note]], true);
        wave.setRate(kSampleRate / srate);
        if (drums_.size() == kVoices) drums_.erase(drums_.begin());
        drums_.push_back({note, std::move(wave)});
        return drums_.back();
    }

    std::vector<Drum> drums_;  ///< those that sound, the oldest first
};

}  // namespace murvo::zil
