// Offers the messages that arrive on a port to a list of address spaces: the state behind an `OscRecv`.
//
// Messages arrive on the port's thread, which holds the listener's lock and takes the receiver's, then a
// space's, then its event's. Everything else belongs to the audio thread.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/osc/osc_address_space.h"
#include "lib/osc/udp_listener.h"

namespace murvo {

/// Make it with `std::make_shared`: the spaces in its list share its ownership, so that an event goes on
/// receiving when the script has let go of the receiver that made it.
class OSC_Receiver final : public UDP_Subscriber, public std::enable_shared_from_this<OSC_Receiver> {
public:
    ~OSC_Receiver() override { unsubscribe(); }

    /// Chooses the port for the next `listen()`.
    void bind_to_port(int port) { requested_port_ = port; }
    bool listen(int port);
    bool listen();
    void stopListening() { unsubscribe(); }
    void close_sock() { unsubscribe(); }

    /// A space takes each message once for each time that it is in the list. Returns the list's length.
    size_t add_address(OSC_Address_Space& space);
    void remove_address(OSC_Address_Space& space);
    /// A new space, already in the list; `spec` is what its constructor takes.
    std::unique_ptr<OSC_Address_Space> new_event(Murvo_Event* event, const auto&... spec) {
        auto space = std::make_unique<OSC_Address_Space>(event, spec...);
        add_address(*space);
        return space;
    }

    void onReceive(std::span<const char> datagram) override { handle_mesg(datagram); }
    /// Takes a message or a bundle.
    void handle_mesg(std::span<const char> packet);
    void distribute_message(const OSCMesg& message);

    // A queue for a caller that polls for whole packets and has no address spaces. It keeps the latest.
    void next_write(std::span<const char> packet);
    bool has_mesg();
    std::optional<std::string> get_mesg();

    /// Dumps the bytes on standard error.
    static void parse(std::span<const char> packet);

private:
    int requested_port_ = kNoPort;
    FairMutex mutex_;
    std::vector<OSC_Address_Space*> spaces_;
    std::deque<std::string> polled_packets_;
};

/// The body of a thread that idles at the machine's priority.
void osc_recv_thread(std::stop_token stop);

}  // namespace murvo
