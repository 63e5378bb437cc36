// The live sampler: it records its input and plays it back with many voices at once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/numeric.h"
#include "ugen/sample_memory.h"
#include "ugen/sampling/lisa_voice.h"

namespace murvo {

/// Silent until `setDuration` gives it a buffer. Positions and lengths are in samples.
class LiSa {
public:
    static constexpr int kMaxVoices = 200;
    static constexpr int kMaxLength = 44100000;

    /// What moves the voices. Any other mode is silent.
    enum Track : int {
        kFree,      ///< Their own rates.
        kPhase,     ///< The input, as a fraction of each one's loop.
        kPosition,  ///< The input, in samples; only voice 0 sounds.
    };

    double tick(float in);

    /// Makes a silent buffer and resets every control. Returns the length asked for, or `kMaxLength`.
    double setDuration(double length);
    double duration() const { return buffer_len_; }
    void clear();
    /// Writes one sample. Returns the value.
    float setValueAt(float value, double index);
    /// Reads between samples.
    double valueAt(double index) const;

    int record(int on) { return recording_ = on; }
    void setRecPos(double position) { rec_pos_ = saturate(position); }
    double recPos() const { return rec_pos_; }
    void setLoopEndRec(double position) { loop_end_rec_ = saturate(position); }
    double loopEndRec() const { return loop_end_rec_; }
    /// When set, recording starts over at its end instead of stopping.
    void setLoopRec(int flag) { loop_rec_ = flag; }
    int loopRec() const { return loop_rec_; }
    /// How much of the old sound stays under a new recording.
    void setFeedback(double feedback) { feedback_ = feedback; }
    double feedback() const { return feedback_; }
    /// Fades the recording in at its start and out at its end. Returns the length.
    double setRecRamp(double length);

    /// Null when there is no such voice. It may be started and stopped until the next tick.
    LiSaVoice* voice(int number);
    /// The first voice that is free, or -1.
    int getVoice() const;
    void setMaxVoices(int count);
    int maxVoices() const { return max_voices_; }
    void setTrack(int mode) { track_ = mode; }
    int track() const { return track_; }

    bool pmsg(std::string_view) const { return false; }

private:
    void write(float in);
    void store(int position, float sample);
    void listPlayingVoices();
    template <class Play>
    double mix(Play play);

    SampleMemory buffer_;  ///< One guard sample follows the recording.
    int buffer_len_ = 0;
    /// `clear` stops here: the first touch of the rest of a long buffer would hold the audio up.
    int silent_from_ = 0;

    int recording_ = 0;
    int rec_pos_ = 0;
    int loop_end_rec_ = 0;
    int loop_rec_ = 0;
    double feedback_ = 0;
    double rec_ramp_len_ = 0;
    double rec_ramp_inv_ = 1;

    int track_ = kFree;
    int max_voices_ = 0;
    std::array<LiSaVoice, kMaxVoices> voices_;

    // The numbers of the voices that play, so that a tick passes over the idle ones.
    std::array<uint8_t, kMaxVoices> playing_{};
    int num_playing_ = 0;
    bool playing_listed_ = true;
};

}  // namespace murvo
