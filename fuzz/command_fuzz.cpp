// The bytes that a client of the command server sends. Scripts among them are compiled but not run.
#include <sys/socket.h>

#include "host/otf/otf_handler.h"
#include "sandbox.h"
#include "target.h"

using namespace murvo;

void fuzz(std::string_view bytes) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
    mz_socket_ server(ends[0], SocketKind::stream);
    {
        mz_socket_ client(ends[1], SocketKind::stream);
        send(client.sock, bytes.data(), bytes.size(), MSG_DONTWAIT);
    }
    Sandbox& engine = Sandbox::next();
    for (Net_Msg packet; receive_packet(server, packet);) {
        if (packet.type != MSG_KILL) otf_process_msg(engine.vm, engine.compiler, packet, true, &server);
    }
    engine.remove_all_shreds();
}
