// Other MIDI software, as the engine would meet it: ports of its own on the same back end.
#pragma once

#include <RtMidi.h>

#include <atomic>
#include <mutex>

#include "lib/midi/midi_client.h"
#include "support/wait.h"

namespace murvo::test {

using Bytes = std::vector<unsigned char>;

/// A new connection takes a moment to carry anything. This message, a tune request, is sent until it does.
inline constexpr unsigned char kProbe = 0xF6;

/// The number under which a client of this kind sees the named port, once it does.
template <class Client>
int port_number(const std::string& name) {
    const MidiClient<Client> client;
    int found = -1;
    wait_until([&] {
        for (unsigned n = 0; n < client->getPortCount(); ++n) {
            if (client->getPortName(n).find(name) != std::string::npos) found = n;
        }
        return found >= 0;
    });
    return found;
}

class MidiKeyboard {
public:
    explicit MidiKeyboard(const std::string& name = "test keys") : name_(name) {
        out_.open([&](RtMidiOut& out) { out.openVirtualPort(name); });
    }
    int number() const { return port_number<RtMidiIn>(name_); }
    void play(const Bytes& bytes) { out_.send(bytes); }

private:
    std::string name_;
    MidiOutClient out_;
};

class MidiSynth {
public:
    explicit MidiSynth(const std::string& name = "test synth") : name_(name) {
        in_->ignoreTypes(false, false, false);
        in_->setCallback(
            [](double, Bytes* bytes, void* self) { static_cast<MidiSynth*>(self)->hear(*bytes); }, this);
        in_.open([&](RtMidiIn& in) { in.openVirtualPort(name); });
    }
    int number() const { return port_number<RtMidiOut>(name_); }

    bool wait_for_connection(auto send_probe) {
        return wait_until([&] {
            send_probe();
            return probed_.load();
        });
    }

    std::vector<Bytes> wait_for(size_t messages) {
        wait_until([&] { return heard().size() >= messages; });
        return heard();
    }

    /// All but the probes.
    std::vector<Bytes> heard() {
        std::scoped_lock lock(mutex_);
        return heard_;
    }

private:
    void hear(const Bytes& bytes) {
        std::scoped_lock lock(mutex_);
        if (bytes == Bytes{kProbe}) {
            probed_ = true;
        } else {
            heard_.push_back(bytes);
        }
    }

    std::string name_;
    std::atomic<bool> probed_ = false;
    std::mutex mutex_;
    std::vector<Bytes> heard_;
    MidiInClient in_;
};

}  // namespace murvo::test
