// The on-the-fly command protocol on the wire.
//
// One TCP connection carries one request: command packets, each add or replace followed by its file, then a
// done packet. The server answers with one packet and closes.
#pragma once

#include <string>

#include "base/util_network.h"
#include "lib/net_msg.h"

namespace murvo {

/// Where a standalone host sends the commands of its command line, unless it is told otherwise.
inline std::string g_host = kLoopbackAddress;
/// The port of the server, and of a machine that is named without one.
inline int g_port = 8888;

constexpr bool is_port(int number) {
    return number >= 1 && number <= 65535;
}

// The six words of the header travel big-endian.
void otf_hton(Net_Msg& packet);
void otf_ntoh(Net_Msg& packet);

// A whole packet, or false.
bool send_packet(mz_socket_& socket, Net_Msg packet);
bool receive_packet(mz_socket_& socket, Net_Msg& packet);

}  // namespace murvo
