// MIDI clients made ahead of need, on a thread of their own.
//
// A JACK server makes or closes a client only between two of its cycles. When the audio thread is itself
// the process thread of a JACK client, a client made or closed there stalls the server until it gives up
// waiting for that cycle: about half a second for each step on an asynchronous server, its whole time-out
// on a synchronous one. A port opens on a client that exists in about a millisecond. So an open takes a
// client made earlier, and the thread here makes the next one.
#pragma once

#include <memory>

#include "lib/midi/midi_client.h"

namespace murvo {

// `Client` is `MidiInClient` or `MidiOutClient`. These four run on the audio thread.

/// A client without a port: one made earlier when there is one, else a new one, made here. Failures are
/// thrown as `RtMidiError`.
template <class Client>
std::shared_ptr<Client> take_client();
/// Keeps a client whose port was never opened for the next `take_client`.
template <class Client>
void keep_client(std::shared_ptr<Client> client);
/// Closes a client on the thread that makes them.
void drop_client(std::shared_ptr<void> client);
/// Says that a client of this kind has opened a port. From then on a spare of each kind is kept ready.
template <class Client>
void make_spare_clients();

/// Whether a spare of each kind is ready, so that no open would have to make a client.
bool spare_clients_ready();

/// Ends that thread and closes the spare clients. New ones are made when they are next taken.
void stop_making_clients();

}  // namespace murvo
