#include "lib/midi/midiio_rtmidi.h"

#include <RtMidi.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/murvo_errmsg.h"
#include "base/util_thread.h"

namespace murvo {
namespace {

constexpr uint8_t kActiveSensing = 0xFE;

template <class Entry>
Entry entry_at(const std::vector<Entry>& table, int number) {
    return number >= 0 && std::cmp_less(number, table.size()) ? table[number] : nullptr;
}

template <class Entry>
Entry store_at(std::vector<Entry>& table, size_t number, Entry entry) {
    if (number >= table.size()) table.resize(std::max(2 * table.size(), number + 1));
    return table[number] = entry;
}

template <class Client>
bool is_alive(const std::shared_ptr<Client>& client) {
    return client && client->alive();
}

/// A client of each kind without a port, kept from a look that found no port to open for the next open or
/// look. Making a JACK client, like closing one, waits for a cycle of the server. While the audio thread is
/// the process thread of a JACK client, that cycle comes late on an ordinary server, and on one started with
/// `--sync` not before the audio thread returns, so none is made there (`MidiClient`).
template <class Client>
std::shared_ptr<Client> kept_client;

/// The kept client while it still works, else a new one. Failures are thrown as `RtMidiError`.
template <class Client>
std::shared_ptr<Client> take_client() {
    if (auto kept = std::exchange(kept_client<Client>, nullptr); is_alive(kept)) return kept;
    // The library's threads, and those of the server's watch, must end before the statics that they use do.
    [[maybe_unused]] static const int registered = std::atexit(midi_detach);
    return std::make_shared<Client>();
}

template <class Client>
void keep_client(std::shared_ptr<Client> client) {
    kept_client<Client> = std::move(client);
}

/// `open` is the table of the ports of this kind; the rest of the arguments are those of `MidiClient::open`.
/// Null when there is no such port.
template <class Client>
std::shared_ptr<Client> open_port(int number, const std::vector<std::shared_ptr<Client>>& open, auto opener,
                                  std::shared_ptr<void> callback_data = nullptr) {
    if (number < 0) return nullptr;
    try {
        // A client that has a port open sees the same ports as a new one would.
        if (const auto found = std::ranges::find_if(open, is_alive<Client>); found != open.end()) {
            if (std::cmp_greater_equal(number, (**found)->getPortCount())) return nullptr;
        }
        auto client = take_client<Client>();
        // Not every back end checks the number.
        if (std::cmp_greater_equal(number, (*client)->getPortCount())) {
            keep_client(std::move(client));
            return nullptr;
        }
        client->open(opener, std::move(callback_data));
        return client;
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

template <class Client>
std::string port_name(const Client& client, int number) {
    const CancelHold hold;
    try {
        return client.use([&](auto& library) { return library.getPortName(number); });
    } catch (const RtMidiError&) {
        return "";
    }
}

template <class Client>
void list_ports(const char* heading) {
    const CancelHold hold;
    std::shared_ptr<Client> client;
    try {
        client = take_client<Client>();
        const int count = (*client)->getPortCount();
        EM_error2b(0, "------( murvo -- %i MIDI %s", count, heading);
        for (int n = 0; n < count; ++n) {
            const std::string name = client->use([&](auto& library) { return library.getPortName(n); });
            EM_error2b(0, "    [%i] : \"%s\"", n, name.c_str());
        }
    } catch (const RtMidiError& error) {
        if (!client) return EM_error2b(0, "%s", error.what());
        error.printMessage();
    }
    keep_client(std::move(client));
}

}  // namespace

bool MidiIn::open(int number) {
    const CancelHold hold;
    close();
    if (const auto ring = MidiInManager::open(number, quiet)) join(ring);
    midi_in_ = entry_at(MidiInManager::the_mins, number);
    number_ = number;
    return good();
}

bool MidiIn::good() const {
    return RingReader::good() && is_alive(midi_in_.lock());
}

std::string MidiIn::name() const {
    return good() ? port_name(*midi_in_.lock(), number_) : "";
}

bool MidiOut::open(int number) {
    const CancelHold hold;
    midi_out_ = MidiOutManager::open(number, quiet);
    number_ = number;
    return good();
}

bool MidiOut::close() {
    return is_alive(std::exchange(midi_out_, {}).lock());
}

bool MidiOut::good() const {
    return is_alive(midi_out_.lock());
}

std::string MidiOut::name() const {
    return good() ? port_name(*midi_out_.lock(), number_) : "";
}

int MidiOut::send(const MidiMsg& message) {
    const CancelHold hold;
    const auto port = midi_out_.lock();
    return port && port->send({message.data.data(), message.size()}) ? 3 : 0;
}

std::shared_ptr<CBufferAdvance<MidiMsg>> MidiInManager::open(int number, bool quiet) {
    if (is_alive(entry_at(the_mins, number))) return the_bufs[number];
    const auto ring = make_device_ring<MidiMsg>();
    if (!ring) {
        if (!quiet) EM_error2(0, "MidiIn: couldn't allocate CBuffer for port %i...", number);
        return nullptr;
    }
    const auto listen = [&](RtMidiIn& in) {
        // The library would drop system exclusive, clock, time code and active sensing; the callback
        // chooses instead.
        in.ignoreTypes(false, false, false);
        in.setCallback(cb_midi_input, ring.get());
        in.openPort(number);
    };
    const auto port = open_port<MidiInClient>(number, the_mins, listen, ring);
    if (!port) {
        if (!quiet) EM_error2(0, "MidiIn: couldn't open MIDI port %i...", number);
        return nullptr;
    }
    store_at(the_mins, number, port);
    return store_at(the_bufs, number, ring);
}

void MidiInManager::cb_midi_input(double, std::vector<unsigned char>* bytes, void* ring) {
    MidiMsg message;
    std::copy_n(bytes->begin(), std::min<size_t>(bytes->size(), 3), message.data.begin());
    if (message.data[0] != kActiveSensing) static_cast<CBufferAdvance<MidiMsg>*>(ring)->put(message);
}

std::shared_ptr<MidiOutClient> MidiOutManager::open(int number, bool quiet) {
    if (auto port = entry_at(the_mouts, number); is_alive(port)) return port;
    const auto port =
        open_port<MidiOutClient>(number, the_mouts, [&](RtMidiOut& out) { out.openPort(number); });
    if (port) return store_at(the_mouts, number, port);
    if (!quiet) EM_error2(0, "MidiOut: couldn't open MIDI port %i...", number);
    return nullptr;
}

void midi_detach() {
    MidiInManager::the_mins.clear();
    MidiInManager::the_bufs.clear();
    MidiOutManager::the_mouts.clear();
    kept_client<MidiInClient> = nullptr;
    kept_client<MidiOutClient> = nullptr;
    close_retired_midi_clients();
    JackWatch::forget();
}

void probeMidiIn() {
    list_ports<MidiInClient>("inputs )------");
}

void probeMidiOut() {
    list_ports<MidiOutClient>("outputs )-----");
}

}  // namespace murvo
