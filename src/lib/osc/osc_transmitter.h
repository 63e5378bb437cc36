// Sends Open Sound Control packets, each as one UDP datagram. It belongs to the audio thread.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/util_network.h"
#include "lib/osc/osc_writer.h"

namespace murvo {

/// A socket and the one place that it sends to.
class UDP_Transmitter {
public:
    /// Creates the socket, unless there is one.
    void init();
    void close_sock() { mz_close(socket_); }

    /// An unknown host is reported and leaves no destination.
    void set_host(const std::string& host, int port);
    /// Returns the number of bytes sent. It never waits: a datagram that finds no room is dropped.
    int send(std::span<const char> datagram);

private:
    Socket socket_;
    std::optional<sockaddr_in> destination_;
};

/// Builds a packet and sends it as soon as it is complete: a message when it has the arguments that its types
/// promise, a bundle when it is closed.
class OSC_Transmitter {
public:
    OSC_Transmitter() : OSC_Transmitter(UDP_Transmitter()) { init(); }
    /// `init` must follow.
    explicit OSC_Transmitter(UDP_Transmitter udp) : udp_(std::move(udp)) {}
    OSC_Transmitter(const OSC_Transmitter&) = delete;

    void init();
    void setHost(const std::string& host, int port) { udp_.set_host(host, port); }

    /// Commas and blanks among the types are ignored.
    void startMessage(std::string_view address, std::string_view types);
    /// The address ends at the first comma or blank, and the types follow: "/note, i f".
    void startMessage(std::string_view spec);
    void addInt(int32_t value) { added(OSC_writeIntArg(writer_, value)); }
    void addFloat(float value) { added(OSC_writeFloatArg(writer_, value)); }
    void addString(const char* text) { added(OSC_writeStringArg(writer_, text)); }
    /// A whole message: an int, a double or a string follows for each 'i', 'f' or 's' behind the ',' of
    /// `types`. With null types it only writes the address.
    void addMessage(const char* address, const char* types, ...);

    void openBundle(OSCTimeTag when) { OSC_openBundle(writer_, when); }
    void closeBundle();

    /// A held packet waits for `kickMessage`.
    void holdMessage(bool hold) { hold_ = hold; }
    /// Sends what there is, complete or not.
    void kickMessage();
    bool packetReady() const;
    /// Sends the packet if it is ready.
    void tryMessage();
    /// Sends bytes that were put together elsewhere.
    void presend(std::span<const char> packet) { udp_.send(packet); }

private:
    static constexpr size_t kLargestPacket = 2048;

    void added(OSC_Error error);
    void send_packet();

    std::array<char, kLargestPacket> storage_;
    OSCbuf_struct writer_;
    UDP_Transmitter udp_;
    bool hold_ = false;
};

}  // namespace murvo
