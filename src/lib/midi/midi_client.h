// A client of the MIDI library, made safe against the loss of its server.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <type_traits>

#include "lib/midi/jack_watch.h"

class RtMidiIn;
class RtMidiOut;

namespace murvo {

/// JACK's library can crash in a client whose port is unregistered while news of another client's closing
/// reaches it, which comes some cycles after the close. So a client whose port has closed is kept until
/// this, which comes once no port of the process is left to close.
void close_retired_midi_clients();

/// For `MidiClient::use`: forgets what the library has reported on this thread, and throws the first thing
/// that it reported since.
void forget_midi_report();
void throw_midi_report();

/// `Client` is `RtMidiIn` or `RtMidiOut`. Failures are thrown as `RtMidiError`; the library prints none.
template <class Client>
class MidiClient {
public:
    /// Takes the first back end that starts. The library's own choice gives up at the first that does not.
    /// JACK is passed over while its server cannot take a client, or cannot without waiting for the caller.
    MidiClient();
    MidiClient(const MidiClient&) = delete;
    ~MidiClient();

    /// False for good once the server of its port has gone. Every use of the client then fails.
    bool alive() const { return !jack_ || !jack_->lost(); }
    /// For calls whose failures do no harm: the library reports them to nobody.
    Client* operator->() const;
    /// Gives what `work(client)` gives, and throws what the library reported meanwhile.
    template <class Work>
    auto use(Work&& work) const {
        forget_midi_report();
        if constexpr (std::is_void_v<decltype(work(*operator->()))>) {
            work(*operator->());
            throw_midi_report();
        } else {
            auto result = work(*operator->());
            throw_midi_report();
            return result;
        }
    }

    /// `opener` gives the client its port. `callback_data` is kept for as long as a callback can run.
    void open(const std::function<void(Client&)>& opener, std::shared_ptr<void> callback_data = nullptr);

protected:
    /// The watch on its server, for a client of JACK. The JACK library frees the clients of a server that
    /// has gone, and even one that only looked must not be closed then.
    std::shared_ptr<JackWatch> jack_;

private:
    bool close_port();

    std::shared_ptr<void> callback_data_;
    std::shared_ptr<Client> client_;
};

using MidiInClient = MidiClient<RtMidiIn>;

class MidiOutClient : public MidiClient<RtMidiOut> {
public:
    /// Sends up to three bytes. False when that failed, or would have had to wait.
    bool send(std::span<const unsigned char> message);

private:
    JackBacklog backlog_;
};

}  // namespace murvo
