#include "lib/midi/spare_clients.h"

#include <RtMidi.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace murvo {
namespace {

template <class Client>
struct Slot {
    std::shared_ptr<Client> spare;
    /// Whether the thread is making the spare now.
    bool making = false;
};

class ClientMaker {
public:
    template <class Client>
    std::shared_ptr<Client> take() {
        std::unique_lock lock(mutex_);
        Slot<Client>& slot = slot_of<Client>();
        // A spare on its way comes no later than a client made now would: the server makes one at a time.
        changed_.wait(lock, [&] { return !slot.making; });
        auto client = std::exchange(slot.spare, nullptr);
        lock.unlock();

        // A client of a server that has gone is abandoned, untouched, by its destructor.
        if (!client || !client->alive()) client = std::make_shared<Client>();
        return client;
    }

    /// `Opened` has just opened a port, so the other kind is likely to be wanted next.
    template <class Opened>
    void want_spares() {
        const std::scoped_lock lock(mutex_);
        wanted_ = true;
        input_first_ = std::is_same_v<Opened, MidiOutClient>;
        wake();
    }

    template <class Client>
    void keep(std::shared_ptr<Client> client) {
        const std::scoped_lock lock(mutex_);
        Slot<Client>& slot = slot_of<Client>();
        if (slot.spare || slot.making) return discard(std::move(client));
        slot.spare = std::move(client);
    }

    bool ready() {
        const std::scoped_lock lock(mutex_);
        return slot_of<MidiInClient>().spare && slot_of<MidiOutClient>().spare;
    }

    void drop(std::shared_ptr<void> client) {
        const std::scoped_lock lock(mutex_);
        discard(std::move(client));
    }

    void stop() {
        std::vector<std::shared_ptr<void>> left;
        std::unique_lock lock(mutex_);
        wanted_ = false;
        auto thread = std::move(thread_);
        lock.unlock();
        thread = {};
        lock.lock();
        left = std::exchange(unwanted_, {});
        left.push_back(std::exchange(slot_of<MidiInClient>().spare, nullptr));
        left.push_back(std::exchange(slot_of<MidiOutClient>().spare, nullptr));
        lock.unlock();
    }

private:
    template <class Client>
    Slot<Client>& slot_of() {
        return std::get<Slot<Client>>(slots_);
    }

    /// The caller holds the lock.
    void discard(std::shared_ptr<void> client) {
        unwanted_.push_back(std::move(client));
        wake();
    }

    /// Starts the thread when it is not running. The caller holds the lock.
    void wake() {
        if (!thread_.joinable()) {
            // The thread must end before the statics of the libraries that it calls do.
            [[maybe_unused]] static const int registered = std::atexit(stop_making_clients);
            thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
        }
        changed_.notify_all();
    }

    void run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        const auto has_work = [&] {
            const bool spares_missing = !slot_of<MidiInClient>().spare || !slot_of<MidiOutClient>().spare;
            return !unwanted_.empty() || (wanted_ && spares_missing);
        };
        while (changed_.wait(lock, stop, has_work)) {
            auto unwanted = std::exchange(unwanted_, {});
            lock.unlock();
            unwanted.clear();
            lock.lock();
            if (!wanted_) continue;
            wanted_ = input_first_ ? make_spare<MidiInClient>(lock) && make_spare<MidiOutClient>(lock)
                                   : make_spare<MidiOutClient>(lock) && make_spare<MidiInClient>(lock);
        }
    }

    /// False when no client can be made now, as when there is no server.
    template <class Client>
    bool make_spare(std::unique_lock<std::mutex>& lock) {
        Slot<Client>& slot = slot_of<Client>();
        if (slot.spare) return true;
        slot.making = true;
        lock.unlock();
        std::shared_ptr<Client> client;
        try {
            client = std::make_shared<Client>();
            client->prepare();
        } catch (const RtMidiError&) {
        }
        lock.lock();
        slot.making = false;
        changed_.notify_all();
        if (!client) return false;
        if (!client->alive()) {
            unwanted_.push_back(std::move(client));
            return false;
        }
        slot.spare = std::move(client);
        return true;
    }

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::tuple<Slot<MidiInClient>, Slot<MidiOutClient>> slots_;
    /// Whether spares are to be made: not before a port has opened, which shows that a script uses MIDI and
    /// that a MIDI system answers.
    bool wanted_ = false;
    bool input_first_ = false;
    /// Clients to be closed on the thread.
    std::vector<std::shared_ptr<void>> unwanted_;
    std::jthread thread_;
};

/// Never destroyed: clients may be taken and dropped as late as the process's exit.
ClientMaker& maker() {
    static auto& maker = *new ClientMaker;
    return maker;
}

}  // namespace

template <class Client>
std::shared_ptr<Client> take_client() {
    return maker().take<Client>();
}

template <class Client>
void keep_client(std::shared_ptr<Client> client) {
    maker().keep(std::move(client));
}

void drop_client(std::shared_ptr<void> client) {
    maker().drop(std::move(client));
}

template <class Client>
void make_spare_clients() {
    maker().want_spares<Client>();
}

bool spare_clients_ready() {
    return maker().ready();
}

void stop_making_clients() {
    maker().stop();
}

template std::shared_ptr<MidiInClient> take_client();
template std::shared_ptr<MidiOutClient> take_client();
template void keep_client(std::shared_ptr<MidiInClient>);
template void keep_client(std::shared_ptr<MidiOutClient>);
template void make_spare_clients<MidiInClient>();
template void make_spare_clients<MidiOutClient>();

}  // namespace murvo
