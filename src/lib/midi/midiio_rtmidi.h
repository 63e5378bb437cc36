// MIDI ports by number, through RtMidi.
//
// A port is opened at its first use, is shared by all who open its number, and stays open until
// `midi_detach` or until its server goes away. The library's thread only writes into the input rings; the
// rest belongs to the audio thread. That thread is not cancelled while it is in RtMidi or in the JACK
// library: JACK cancels the process thread of a client that closes, wherever it is, and its library would
// catch the unwinding and end the process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/midi/midi_client.h"
#include "lib/midi/midi_msg.h"
#include "lib/ring_reader.h"

namespace murvo {

/// A reader of one input port.
class MidiIn : private RingReader<MidiMsg> {
public:
    MidiIn() : RingReader(nullptr) {}
    explicit MidiIn(Murvo_Event& script_event) : RingReader(&script_event) {}

    bool open(int number);
    using RingReader::close;
    using RingReader::empty;
    using RingReader::recv;
    bool good() const;

    /// -1 and empty while it is closed.
    int num() const { return good() ? number_ : -1; }
    std::string name() const;

    /// Whether a failed open goes unreported.
    bool quiet = false;

private:
    std::weak_ptr<MidiInClient> midi_in_;
    int number_ = 0;
};

class MidiOut {
public:
    bool open(int number);
    bool close();
    bool good() const;

    /// -1 and empty while it is closed.
    int num() const { return good() ? number_ : -1; }
    std::string name() const;

    /// Sends as many of the three bytes as the status needs. Gives 3, or 0 when nothing was sent.
    int send(const MidiMsg& message);
    int send(int status, int data1 = 0, int data2 = 0) { return send(MidiMsg(status, data1, data2)); }

    // Channels count from 0.
    int noteoff(int channel, int note, int velocity) { return send(0x80 + channel, note, velocity); }
    int noteon(int channel, int note, int velocity) { return send(0x90 + channel, note, velocity); }
    int polypress(int channel, int note, int pressure) { return send(0xA0 + channel, note, pressure); }
    int ctrlchange(int channel, int controller, int value) { return send(0xB0 + channel, controller, value); }
    int progchange(int channel, int program) { return send(0xC0 + channel, program); }
    int chanpress(int channel, int pressure) { return send(0xD0 + channel, pressure); }
    /// From 0 to 16383, with 8192 for no bend.
    int pitchbend(int channel, int value) { return send(0xE0 + channel, value & 0x7F, (value >> 7) & 0x7F); }
    int allnotesoff(int channel) { return ctrlchange(channel, 123, 0); }

    /// Whether a failed open goes unreported.
    bool quiet = false;

private:
    std::weak_ptr<MidiOutClient> midi_out_;
    int number_ = 0;
};

class MidiInManager {
public:
    /// The port's ring, or null.
    static std::shared_ptr<CBufferAdvance<MidiMsg>> open(int number, bool quiet);
    /// Runs on the library's thread; `ring` is the port's.
    static void cb_midi_input(double delta_time, std::vector<unsigned char>* bytes, void* ring);

    // By port number, and null where that is not open.
    static inline std::vector<std::shared_ptr<MidiInClient>> the_mins;
    static inline std::vector<std::shared_ptr<CBufferAdvance<MidiMsg>>> the_bufs;
};

class MidiOutManager {
public:
    /// The port, or null.
    static std::shared_ptr<MidiOutClient> open(int number, bool quiet);

    static inline std::vector<std::shared_ptr<MidiOutClient>> the_mouts;
};

/// Lets the last messages out and closes every port. The objects that had one then count as closed.
void midi_detach();

/// These list the ports on the console.
void probeMidiIn();
void probeMidiOut();

}  // namespace murvo
