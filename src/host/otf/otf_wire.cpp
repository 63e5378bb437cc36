#include "host/otf/otf_wire.h"

#include "base/byte_order.h"

namespace murvo {

void otf_hton(Net_Msg& packet) {
    const auto convert = [](auto&... words) { (store_bytes(&words, words, std::endian::big), ...); };
    convert(packet.tag, packet.type, packet.param, packet.param2, packet.param3, packet.length);
}

void otf_ntoh(Net_Msg& packet) {
    otf_hton(packet);
}

bool send_packet(mz_socket_& socket, Net_Msg packet) {
    otf_hton(packet);
    return mz_send(socket, &packet, sizeof packet) == sizeof packet;
}

bool receive_packet(mz_socket_& socket, Net_Msg& packet) {
    if (mz_recv(socket, &packet, sizeof packet) != sizeof packet) return false;
    otf_ntoh(packet);
    return true;
}

}  // namespace murvo
