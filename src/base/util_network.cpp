/*
 * Wraps IPv4 stream and datagram sockets in objects that own their descriptor and close it when
 * they go. Failures come back as return values, and what they look like differs from call to call.
 * Each socket also carries an address: its own after binding, the remote one after mz_connect or
 * mz_accept. mz_send2 takes that address as the destination of a datagram, so a datagram socket
 * needs mz_connect first.
 */
#include "base/util_network.h"

#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace murvo {
namespace {

constexpr long kMicrosecondsPerSecond = 1'000'000;

/// Makes a system call again for as long as signals cut it short.
int uninterrupted(auto call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return static_cast<int>(result);
    }
}

const sockaddr* generic(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

sockaddr* generic(sockaddr_in& address) {
    return reinterpret_cast<sockaddr*>(&address);
}

// The host is expected in network byte order already; only the port is converted here, after being
// cut to its low 16 bits.
sockaddr_in make_address(in_addr host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr = host;
    return address;
}

template <class Value>
bool set_option(mz_socket_& socket, int level, int option, Value value) {
    return setsockopt(socket.sock, level, option, &value, sizeof value) == 0;
}

// The surplus is carried into the seconds: 1 second and 2500000 microseconds become 3 seconds and
// 500000. Zero for both means to wait without limit.
bool set_timeout(mz_socket_& socket, int option, long seconds, long microseconds) {
    // The system refuses a million microseconds or more.
    const timeval time = {seconds + microseconds / kMicrosecondsPerSecond,
                          microseconds % kMicrosecondsPerSecond};
    return set_option(socket, SOL_SOCKET, option, time);
}

Socket make_stream(int descriptor) {
    auto socket = std::make_unique<mz_socket_>(descriptor, SocketKind::stream);
    // Turns off Nagle's algorithm, so that small messages are sent at once instead of waiting to
    // be merged. Accepted connections come through here too.
    set_option(*socket, IPPROTO_TCP, TCP_NODELAY, 1);
    return socket;
}

bool bind_to(mz_socket_& socket, const sockaddr_in& address) {
    socket.address = address;
    socklen_t length = sizeof address;
    // Reading the address back matters for port 0, where the system picks the port: the socket
    // then holds the real number.
    return bind(socket.sock, generic(address), length) == 0 &&
           getsockname(socket.sock, generic(socket.address), &length) == 0;
}

}  // namespace

mz_socket_::~mz_socket_() {
    // A descriptor of -1, which a failed socket call leaves, is not closed.
    if (sock >= 0) close(sock);
}

Socket mz_tcp_create(bool reuse_address) {
    Socket socket = make_stream(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // This has to come before the bind, which is where the system looks at it.
    if (reuse_address) set_option(*socket, SOL_SOCKET, SO_REUSEADDR, 1);
    return socket;
}

Socket mz_udp_create() {
    return std::make_unique<mz_socket_>(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0), SocketKind::datagram);
}

std::optional<sockaddr_in> mz_resolve(const std::string& host, int port) {
    addrinfo wanted{};
    // Restricting the lookup to IPv4 is what makes the cast of the result to sockaddr_in valid.
    // The first address found is used, and it is copied out before the list is freed.
    wanted.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &wanted, &found) != 0) return std::nullopt;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return make_address(address, port);
}

// A negative port means to record the destination without connecting: -8080 stores port 8080 and
// returns true once the host is resolved. A later mz_send2 on a datagram socket then sends there.
bool mz_connect(mz_socket_& socket, const std::string& host, int port) {
    const auto address = mz_resolve(host, port < 0 ? -(port % 0x10000) : port);
    if (!address) return false;
    socket.address = *address;
    return port < 0 || mz_connect2(socket, *address);
}

bool mz_connect2(mz_socket_& socket, const sockaddr_in& address) {
    return uninterrupted([&] { return connect(socket.sock, generic(address), sizeof address); }) == 0;
}

bool mz_bind(mz_socket_& socket, int port) {
    return bind_to(socket, make_address({htonl(INADDR_ANY)}, port));
}

bool mz_bind(mz_socket_& socket, const std::string& host, int port) {
    const auto address = mz_resolve(host, port);
    return address && bind_to(socket, *address);
}

bool mz_listen(mz_socket_& socket, int backlog) {
    return socket.kind == SocketKind::stream && listen(socket.sock, backlog) == 0;
}

Socket mz_accept(mz_socket_& listener) {
    if (listener.kind != SocketKind::stream) return nullptr;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int descriptor =
        uninterrupted([&] { return accept4(listener.sock, generic(peer), &length, SOCK_CLOEXEC); });
    if (descriptor < 0) return nullptr;
    Socket client = make_stream(descriptor);
    client->address = peer;
    return client;
}

// The system may take just part of the data, so the rest is offered again: of 1000 bytes, 600 may
// go first and then 400. An error gives -1 even when some bytes have already gone out.
// MSG_NOSIGNAL turns a closed peer into such an error, where SIGPIPE would by default end the
// process.
int mz_send(mz_socket_& socket, const void* data, size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    do {
        const int count =
            uninterrupted([&] { return send(socket.sock, bytes + sent, length - sent, MSG_NOSIGNAL); });
        if (count < 0) return -1;
        sent += count;
    } while (sent < length);
    return static_cast<int>(sent);
}

int mz_send2(mz_socket_& socket, const void* data, size_t length) {
    return socket.kind == SocketKind::stream ? mz_send(socket, data, length)
                                             : mz_sendto(socket, data, length, socket.address);
}

int mz_sendto(mz_socket_& socket, const void* data, size_t length, const sockaddr_in& to) {
    if (socket.kind == SocketKind::stream) return 0;
    return uninterrupted(
        [&] { return sendto(socket.sock, data, length, MSG_NOSIGNAL, generic(to), sizeof to); });
}

// On a stream this waits until the buffer is full; a shorter count means that the peer closed the
// connection. An error, an expired timeout included, gives 0 even if earlier bytes are already in
// the buffer. A datagram socket returns after one message.
int mz_recv(mz_socket_& socket, void* buffer, size_t size) {
    if (socket.kind == SocketKind::datagram) return mz_recv2(socket, buffer, size);
    size_t received = 0;
    while (received < size) {
        const int count = mz_recv2(socket, static_cast<char*>(buffer) + received, size - received);
        if (count < 0) return 0;
        if (count == 0) break;
        received += count;
    }
    return static_cast<int>(received);
}

int mz_recv2(mz_socket_& socket, void* buffer, size_t size) {
    return uninterrupted([&] { return recv(socket.sock, buffer, size, 0); });
}

int mz_recvfrom(mz_socket_& socket, void* buffer, size_t size, sockaddr_in& from) {
    // A stream does not receive here: the buffer is zeroed, `from` is left as it was and the
    // result is 0.
    if (socket.kind == SocketKind::stream) {
        std::memset(buffer, 0, size);
        return 0;
    }
    socklen_t length = sizeof from;
    return uninterrupted([&] { return recvfrom(socket.sock, buffer, size, 0, generic(from), &length); });
}

bool mz_send_timeout(mz_socket_& socket, long seconds, long microseconds) {
    return set_timeout(socket, SO_SNDTIMEO, seconds, microseconds);
}

bool mz_recv_timeout(mz_socket_& socket, long seconds, long microseconds) {
    return set_timeout(socket, SO_RCVTIMEO, seconds, microseconds);
}

// The descriptor stays open until the destructor runs, so its number cannot be given to another
// file while a woken thread is still using it.
void mz_interrupt(const mz_socket_& socket) {
    // On a socket with no peer this reports an error, but still wakes whoever waits.
    shutdown(socket.sock, SHUT_RDWR);
}

}  // namespace murvo
