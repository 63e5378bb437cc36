// The messages that a PLOVA score may hold.
#pragma once

#include <string_view>

namespace murvo::zil::plova {

/// How a data value is found. Any other number in a rule's place is the value itself and uses up no field.
enum Rule : int {
    kNone =
        -32767,  ///< As the first rule: the message has no data. As the second: a copy of the first value.
    kReal,
    kInt,
    kText,  ///< The rest of the line.
};

/// Types below 256 are the status bytes of MIDI.
inline constexpr int kControlChange = 176;

struct Message {
    std::string_view name;
    int type = 0;
    int data2 = 0, data3 = 0;
};

/// The rows that are not listed are empty. Of two equal names the first counts.
inline constexpr Message plova_msgs[128] = {
    {"NoteOff", 128, kReal, kReal},
    {"NoteOn", 144, kReal, kReal},
    {"PolyPressure", 160, kReal, kReal},
    {"ControlChange", kControlChange, kInt, kReal},
    {"ProgramChange", 192, kReal, kReal},
    {"AfterTouch", 208, kReal, kNone},
    {"ChannelPressure", 208, kReal, kNone},
    {"PitchWheel", 224, kReal, kNone},
    {"PitchBend", 224, kReal, kNone},
    {"PitchChange", 49, kReal, kNone},
    {"Clock", 248, kNone, kNone},
    {"Undefined", 249, kNone, kNone},
    {"SongStart", 250, kNone, kNone},
    {"Continue", 251, kNone, kNone},
    {"SongStop", 252, kNone, kNone},
    {"Undefined", 253, kNone, kNone},
    {"ActiveSensing", 254, kNone, kNone},
    {"SystemReset", 255, kNone, kNone},
    {"Volume", kControlChange, 7, kReal},
    {"ModWheel", kControlChange, 1, kReal},
    {"Modulation", kControlChange, 1, kReal},
    {"Breath", kControlChange, 2, kReal},
    {"FootControl", kControlChange, 4, kReal},
    {"Portamento", kControlChange, 65, kReal},
    {"Balance", kControlChange, 8, kReal},
    {"Pan", kControlChange, 10, kReal},
    {"Sustain", kControlChange, 64, kReal},
    {"Damper", kControlChange, 64, kReal},
    {"Expression", kControlChange, 11, kReal},
    {"NoiseLevel", kControlChange, 4, kReal},
    {"PickPosition", kControlChange, 4, kReal},
    {"StringDamping", kControlChange, 11, kReal},
    {"StringDetune", kControlChange, 1, kReal},
    {"BodySize", kControlChange, 2, kReal},
    {"BowPressure", kControlChange, 2, kReal},
    {"BowPosition", kControlChange, 4, kReal},
    {"BowBeta", kControlChange, 4, kReal},
    {"ReedStiffness", kControlChange, 2, kReal},
    {"ReedRestPos", kControlChange, 4, kReal},
    {"FluteEmbouchure", kControlChange, 2, kReal},
    {"LipTension", kControlChange, 2, kReal},
    {"StrikePosition", kControlChange, 4, kReal},
    {"StickHardness", kControlChange, 2, kReal},
    {"TrillDepth", kControlChange, 1051, kReal},
    {"TrillSpeed", kControlChange, 1052, kReal},
    {"Strumming", kControlChange, 1090, 127},
    {"NotStrumming", kControlChange, 1090, 0},
    {"PlayerSkill", kControlChange, 2001, kReal},
    {"Chord", 2002, kReal, kText},
    {"ChordOff", 2003, kReal, kNone},
    {"ShakerInst", kControlChange, 1071, kReal},
    {"Maraca", kControlChange, 1071, 0},
    {"Sekere", kControlChange, 1071, 1},
    {"Cabasa", kControlChange, 1071, 2},
    {"Bamboo", kControlChange, 1071, 3},
    {"Waterdrp", kControlChange, 1071, 4},
    {"Tambourn", kControlChange, 1071, 5},
    {"Sleighbl", kControlChange, 1071, 6},
    {"Guiro", kControlChange, 1071, 7},
    {"OpenFile", 256, kText, kNone},
    {"SetPath", 257, kText, kNone},
    {"FilePath", 3000, kText, kNone},
    {"Frequency", 3001, kText, kNone},
    {"NoteName", 3002, kText, kNone},
    {"VocalShape", 3003, kText, kNone},
    {"Glottis", 3004, kText, kNone},
    {"VoicedUnVoiced", 3005, kReal, kText},
    {"Synthesize", 3006, kText, kNone},
    {"Silence", 3007, kText, kNone},
    {"VibratoAmt", kControlChange, 1, kReal},
    {"RndVibAmt", 3008, kText, kNone},
    {"VibFreq", kControlChange, 11, kReal},
};

}  // namespace murvo::zil::plova
