// MIDI ports for a host's own use, each opened when it is first asked for.
#pragma once

#include <map>

#include "lib/midi/midiio_rtmidi.h"

namespace murvo {

/// `Port` is `MidiIn` or `MidiOut`.
template <class Port>
class MidiPortTable {
public:
    /// Null when the port cannot be opened.
    Port* port(unsigned number) {
        if (number >= kDeviceLimit) return nullptr;
        Entry& entry = entries_[number];
        if (!entry.port.good()) entry.failures = entry.port.open(number) ? 0 : entry.failures + 1;
        return entry.port.good() ? &entry.port : nullptr;
    }

    /// How often in a row the port has failed to open.
    int failures(unsigned number) const {
        return entries_.contains(number) ? entries_.at(number).failures : 0;
    }

private:
    static constexpr unsigned kDeviceLimit = 1024;

    struct Entry {
        Port port;
        int failures = 0;
    };

    std::map<unsigned, Entry> entries_;
};

}  // namespace murvo
