#include "lib/midi/midi_client.h"

#include <RtMidi.h>
#include <unistd.h>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace murvo {
namespace {

/// A client whose port has closed, with what its callback and its server's watch use, in the order in which
/// they are freed from the last.
struct Retired {
    std::shared_ptr<JackWatch> jack;
    std::shared_ptr<void> callback_data;
    std::shared_ptr<void> client;
};

struct RetiredClients {
    std::mutex mutex;
    std::vector<Retired> clients;
};

RetiredClients& retired() {
    static auto& retired = *new RetiredClients;
    return retired;
}

/// The first thing that the library reported on this thread since `forget_midi_report`. Once a client has
/// this callback, the library neither prints nor throws what it reports.
thread_local std::optional<RtMidiError> t_report;

void take_report(RtMidiError::Type type, const std::string& text, void*) {
    if (!t_report) t_report.emplace(text, type);
}

/// The back ends that a new client tries, in the library's order.
std::vector<RtMidi::Api> usable_apis() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    // Trying ALSA without its sequencer would fill the console with complaints.
    std::erase_if(
        apis, [](RtMidi::Api api) { return api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", F_OK) != 0; });
    return apis;
}

/// Why JACK cannot take a client of this thread now, or nothing when it can.
std::optional<RtMidiError> jack_refusal(const std::shared_ptr<JackWatch>& jack) {
    // RtMidi would print that it finds no server, and go on trying to reach it at each call.
    if (jack->lost()) return RtMidiError("no JACK server is running", RtMidiError::NO_DEVICES_FOUND);
    if (!jack->goes_on_without_caller()) {
        return RtMidiError(
            "the JACK server waits for this thread, and cannot take a client before it returns",
            RtMidiError::DRIVER_ERROR);
    }
    return std::nullopt;
}

}  // namespace

void forget_midi_report() {
    t_report.reset();
}

void throw_midi_report() {
    if (auto report = std::exchange(t_report, std::nullopt)) throw *report;
}

template <class Client>
MidiClient<Client>::MidiClient() {
    RtMidiError failure("no MIDI system is available");
    for (const RtMidi::Api api : usable_apis()) {
        std::shared_ptr<JackWatch> jack;
        if (api == RtMidi::UNIX_JACK) {
            jack = JackWatch::of_server();
            if (auto refusal = jack_refusal(jack)) {
                failure = *refusal;
                continue;
            }
        }
        try {
            auto client = std::make_shared<Client>(api);
            // A server that went meanwhile leaves the client without one. RtMidi would try to reach a server
            // again at its next call, and the JACK library would then free the clients of the server that
            // went, the host's own among them.
            if (jack) {
                if (auto refusal = jack_refusal(jack)) {
                    abandon({client});
                    failure = *refusal;
                    continue;
                }
            }
            client->setErrorCallback(take_report);
            client_ = std::move(client);
            jack_ = std::move(jack);
            return;
        } catch (const RtMidiError& error) {
            failure = error;
        }
    }
    throw failure;
}

template <class Client>
MidiClient<Client>::~MidiClient() {
    if (!alive()) {
        abandon({client_, callback_data_, jack_});
    } else if (!close_port()) {
        jack_->keep(std::move(client_), std::move(callback_data_));
    } else {
        const std::scoped_lock lock(retired().mutex);
        retired().clients.push_back({std::move(jack_), std::move(callback_data_), std::move(client_)});
    }
}

/// RtMidi 5.0 frees what JACK's thread reads without waiting for that thread, which crashes on a busy
/// machine. False when the thread may still be at the port.
template <class Client>
bool MidiClient<Client>::close_port() {
    if (!jack_) return true;
    // Closing an output waits for a cycle of the server, and so does the turn after it.
    if (!jack_->goes_on_without_caller()) return !client_->isPortOpen();
    // A server that stands still holds up whatever waits for it, and closing the client would too.
    if (!jack_->turns()) return false;
    client_->closePort();
    return jack_->wait_full_turn();
}

template <class Client>
Client* MidiClient<Client>::operator->() const {
    if (!alive()) throw RtMidiError("the JACK server has gone", RtMidiError::DRIVER_ERROR);
    return client_.get();
}

template <class Client>
void MidiClient<Client>::open(const std::function<void(Client&)>& opener,
                              std::shared_ptr<void> callback_data) {
    callback_data_ = std::move(callback_data);
    use(opener);
}

void close_retired_midi_clients() {
    std::vector<Retired> closing;
    {
        const std::scoped_lock lock(retired().mutex);
        closing.swap(retired().clients);
    }
    for (const Retired& client : closing) {
        if (client.jack && client.jack->lost()) abandon({client.client, client.callback_data, client.jack});
    }
}

template class MidiClient<RtMidiIn>;
template class MidiClient<RtMidiOut>;

bool MidiOutClient::send(std::span<const unsigned char> message) {
    if (!alive() || (jack_ && !backlog_.admit(jack_->cycles()))) return false;
    try {
        use([&](RtMidiOut& out) { out.sendMessage(message.data(), message.size()); });
        return true;
    } catch (const RtMidiError&) {
        return false;
    }
}

}  // namespace murvo
