#include "lib/midi/midi_client.h"

#include <RtMidi.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace murvo {
namespace {

/// Keeps what cannot safely be freed until the process ends.
void abandon(std::initializer_list<std::shared_ptr<void>> things) {
    static auto& abandoned = *new std::vector<std::shared_ptr<void>>;
    abandoned.insert(abandoned.end(), things);
}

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

}  // namespace

template <class Client>
MidiClient<Client>::MidiClient() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    RtMidiError failure("no MIDI system is available");
    for (const RtMidi::Api api : apis) {
        // Trying ALSA without its sequencer would fill the console with complaints.
        if (api == RtMidi::LINUX_ALSA && access("/dev/snd/seq", F_OK) != 0) continue;
        try {
            client_ = std::make_shared<Client>(api);
            return;
        } catch (const RtMidiError& error) {
            failure = error;
        }
    }
    throw failure;
}

template <class Client>
MidiClient<Client>::~MidiClient() {
    // Kept until it may close, a JACK client must know when its server has gone, even one that only looked.
    watch_server();
    if (!alive() || !close_port()) {
        abandon({client_, callback_data_, jack_});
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
    watch_server();
    opener(*operator->());
}

template <class Client>
void MidiClient<Client>::watch_server() {
    if (!jack_ && client_->getCurrentApi() == RtMidi::UNIX_JACK) jack_ = JackWatch::of_server();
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
        (*this)->sendMessage(message.data(), message.size());
        return true;
    } catch (const RtMidiError&) {
        return false;
    }
}

}  // namespace murvo
