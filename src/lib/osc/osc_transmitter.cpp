/*
 * Writes messages and bundles into a buffer and sends each packet as one datagram as soon as it is
 * complete. init must come first, as it makes the socket and gives the writer its storage. The
 * writing methods end in tryMessage, which sends if packetReady agrees; kickMessage sends without
 * asking. Each send empties the buffer for the next packet.
 */
#include "lib/osc/osc_transmitter.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdarg>

#include "base/murvo_errmsg.h"
#include "lib/osc/osc_format.h"

namespace murvo {
namespace {

/// The most that a message's address and type tags may take together, with their ',' and their NULs.
constexpr size_t kLongestHeader = 512;

}  // namespace

void UDP_Transmitter::init() {
    if (socket_) return;
    socket_ = mz_udp_create();
    // Datagrams for a host that has left the network pile up for seconds, and a send would wait for room.
    fcntl(socket_->sock, F_SETFL, O_NONBLOCK);
    setsockopt(socket_->sock, SOL_SOCKET, SO_SNDBUF, &kOscSocketBytes, sizeof kOscSocketBytes);
}

void UDP_Transmitter::set_host(const std::string& host, int port) {
    // An unknown host also clears the former destination, so later sends log a line and return 0.
    destination_ = mz_resolve(host, port);
    if (!destination_) print_err("[murvo](via OSC): UDP_Transmitter: unknown host: %s\n", host.c_str());
}

int UDP_Transmitter::send(std::span<const char> datagram) {
    if (!socket_ || socket_->sock < 0 || !destination_) {
        EM_log(LOG_SYSTEM, "(via OSC): send -> socket not bound!");
        return 0;
    }
    // A failed send counts as 0 bytes, the same as having no socket.
    return std::max(0, mz_sendto(*socket_, datagram.data(), datagram.size(), *destination_));
}

void OSC_Transmitter::init() {
    udp_.init();
    OSC_initBuffer(writer_, storage_);
}

void OSC_Transmitter::startMessage(std::string_view address, std::string_view types) {
    const std::string tags = ',' + osc_type_letters(types);
    // Both NULs count: "/mix/gain" with types "iff" takes 9 + 1 + 4 + 1 = 15 bytes. A longer
    // header than the limit is not written.
    if (address.size() + 1 + tags.size() + 1 > kLongestHeader) {
        OSC_overflow();
    } else {
        // The writer takes C strings, and a view need not end in a NUL.
        OSC_writeAddressAndTypes(writer_, std::string(address).c_str(), tags.c_str());
    }
    tryMessage();
}

void OSC_Transmitter::startMessage(std::string_view spec) {
    const auto [address, types] = split_osc_spec(spec);
    startMessage(address, types);
}

// `types` goes to the writer as it stands, whereas startMessage puts the ',' in front itself.
// Letters other than i, f and s take no value, so passing one for them would put the rest out of
// step.
void OSC_Transmitter::addMessage(const char* address, const char* types, ...) {
    if (!types) {
        OSC_writeAddress(writer_, address);
        return;
    }
    va_list values;
    va_start(values, types);
    OSC_Error error = OSC_writeAddressAndTypes(writer_, address, types);
    for (const char* type = types; *type && !error; ++type) {
        if (*type == 'i') error = OSC_writeIntArg(writer_, va_arg(values, int));
        // A float passed through "..." arrives as a double.
        if (*type == 'f') error = OSC_writeFloatArg(writer_, static_cast<float>(va_arg(values, double)));
        if (*type == 's') error = OSC_writeStringArg(writer_, va_arg(values, const char*));
    }
    va_end(values);
    if (error) EM_log(LOG_SYSTEM, "(via OSC): error writing packet: %d %s...", error, OSC_errorMessage);
    tryMessage();
}

void OSC_Transmitter::closeBundle() {
    OSC_closeBundle(writer_);
    tryMessage();
}

void OSC_Transmitter::kickMessage() {
    if (!OSC_isBufferDone(writer_)) print_err("[murvo](via OSC): error -> sending incomplete packet!\n");
    send_packet();
}

bool OSC_Transmitter::packetReady() const {
    // While hold_ is set nothing is sent by itself, and kickMessage is the way to send.
    return !hold_ && OSC_checkEndOfArguments(writer_) == OSC_OK && OSC_isBufferDone(writer_);
}

void OSC_Transmitter::tryMessage() {
    if (packetReady()) send_packet();
}

void OSC_Transmitter::added(OSC_Error error) {
    if (error) print_err("[murvo](via OSC): error writing packet: %d %s\n", error, OSC_errorMessage);
    tryMessage();
}

void OSC_Transmitter::send_packet() {
    udp_.send(OSC_getPacket(writer_));
    // The buffer is emptied whatever the send returned, so a datagram that did not go out is
    // dropped and not tried again.
    OSC_resetBuffer(writer_);
}

}  // namespace murvo
