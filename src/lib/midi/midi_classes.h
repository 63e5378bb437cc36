// MIDI for scripts.
#pragma once

namespace murvo {

class Murvo_Env;

/// MidiMsg, MidiIn and MidiOut.
bool init_class_Midi(Murvo_Env& env);
/// The record files MidiRW, MidiMsgOut and MidiMsgIn, which need MidiMsg.
bool init_class_MidiRW(Murvo_Env& env);

}  // namespace murvo
