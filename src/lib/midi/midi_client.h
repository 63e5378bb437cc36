// Starting and ending clients of the MIDI library.
#pragma once

#include <RtMidi.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace murvo {

/// An `RtMidiIn` or `RtMidiOut` on the first back end that starts. The library's own choice gives up at the
/// first that does not. Throws `RtMidiError` when none does.
template <class Client>
std::unique_ptr<Client> make_midi_client() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    RtMidiError failure("no MIDI system is available");
    for (const RtMidi::Api api : apis) {
        // Trying ALSA without its sequencer would fill the console with complaints.
        if (api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", F_OK) != 0) continue;
        try {
            return std::make_unique<Client>(api);
        } catch (const RtMidiError& error) {
            failure = error;
        }
    }
    throw failure;
}

/// Ends a client that has had a port open.
struct MidiClientCloser {
    void operator()(RtMidiIn* client) const { delete client; }

    /// RtMidi 5.0 frees the queue of a JACK output while JACK's thread may still be reading it, which crashes
    /// on a busy machine. Such a client only closes its port, and stays idle until the process ends.
    void operator()(RtMidiOut* client) const {
        if (client->getCurrentApi() != RtMidi::UNIX_JACK) return delete client;
        client->closePort();
        static auto& idle = *new std::vector<RtMidiOut*>;
        idle.push_back(client);
    }
};

}  // namespace murvo
