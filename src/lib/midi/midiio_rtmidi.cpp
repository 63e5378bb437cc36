#include "lib/midi/midiio_rtmidi.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/murvo_errmsg.h"
#include "lib/midi/midi_client.h"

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

/// `prepare` sees the client before anything can arrive. Null when there is no such port.
template <class Client>
std::shared_ptr<Client> open_port(int number, auto prepare) {
    if (number < 0) return nullptr;
    try {
        std::unique_ptr<Client> client = make_midi_client<Client>();
        // Not every back end checks the number.
        if (std::cmp_greater_equal(number, client->getPortCount())) return nullptr;
        prepare(*client);
        client->openPort(number);
        // The library's threads must end before the statics that they use do.
        [[maybe_unused]] static const int registered = std::atexit(midi_detach);
        return {client.release(), MidiClientCloser()};
    } catch (const RtMidiError&) {
        return nullptr;
    }
}

std::string port_name(RtMidi* client, int number) {
    try {
        return client ? client->getPortName(number) : "";
    } catch (const RtMidiError&) {
        return "";
    }
}

template <class Client>
void list_ports(const char* heading) {
    std::unique_ptr<Client> client;
    try {
        client = make_midi_client<Client>();
        const int count = client->getPortCount();
        EM_error2b(0, "------( murvo -- %i MIDI %s", count, heading);
        for (int n = 0; n < count; ++n) EM_error2b(0, "    [%i] : \"%s\"", n, client->getPortName(n).c_str());
    } catch (const RtMidiError& error) {
        if (client) return error.printMessage();
        EM_error2b(0, "%s", error.what());
    }
}

}  // namespace

bool MidiIn::open(int number) {
    close();
    if (const auto ring = MidiInManager::open(number, quiet)) join(ring);
    number_ = number;
    return good();
}

std::string MidiIn::name() const {
    return port_name(entry_at(MidiInManager::the_mins, num()).get(), number_);
}

bool MidiOut::open(int number) {
    midi_out_ = MidiOutManager::open(number, quiet);
    number_ = number;
    return good();
}

bool MidiOut::close() {
    return !std::exchange(midi_out_, {}).expired();
}

std::string MidiOut::name() const {
    return port_name(midi_out_.lock().get(), number_);
}

int MidiOut::send(const MidiMsg& message) {
    const auto port = midi_out_.lock();
    if (!port) return 0;
    try {
        port->sendMessage(message.data.data(), message.size());
        return 3;
    } catch (const RtMidiError&) {
        return 0;
    }
}

std::shared_ptr<CBufferAdvance<MidiMsg>> MidiInManager::open(int number, bool quiet) {
    if (auto ring = entry_at(the_bufs, number)) return ring;
    const auto ring = make_device_ring<MidiMsg>();
    if (!ring) {
        if (!quiet) EM_error2(0, "MidiIn: couldn't allocate CBuffer for port %i...", number);
        return nullptr;
    }
    const auto port =
        open_port<RtMidiIn>(number, [&](RtMidiIn& in) { in.setCallback(cb_midi_input, ring.get()); });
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

std::shared_ptr<RtMidiOut> MidiOutManager::open(int number, bool quiet) {
    if (auto port = entry_at(the_mouts, number)) return port;
    if (auto port = open_port<RtMidiOut>(number, [](RtMidiOut&) {})) return store_at(the_mouts, number, port);
    if (!quiet) EM_error2(0, "MidiOut: couldn't open MIDI port %i...", number);
    return nullptr;
}

void midi_detach() {
    MidiInManager::the_mins.clear();
    MidiInManager::the_bufs.clear();
    MidiOutManager::the_mouts.clear();
}

void probeMidiIn() {
    list_ports<RtMidiIn>("inputs )------");
}

void probeMidiOut() {
    list_ports<RtMidiOut>("outputs )-----");
}

}  // namespace murvo
