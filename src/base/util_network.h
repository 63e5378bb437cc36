// IPv4 sockets: TCP for the command protocol, UDP for Open Sound Control.
//
// Failure shows only in the results: nothing here prints, and no send raises SIGPIPE. A socket is used by
// one thread at a time, except that any thread may `mz_interrupt` it.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace murvo {

inline constexpr const char* kLoopbackAddress = "127.0.0.1";

enum class SocketKind { stream = 1, datagram = 2 };

struct mz_socket_ {
    mz_socket_(int descriptor, SocketKind kind) : sock(descriptor), kind(kind) {}
    mz_socket_(const mz_socket_&) = delete;
    ~mz_socket_();

    /// Negative when the system had no socket to give; every call on it then fails.
    const int sock;
    const SocketKind kind;
    /// The peer after `mz_connect` or `mz_accept`, the socket's own address after `mz_bind`.
    sockaddr_in address{};
};

using Socket = std::unique_ptr<mz_socket_>;

Socket mz_tcp_create(bool reuse_address);
Socket mz_udp_create();
inline void mz_close(Socket& socket) {
    socket.reset();
}

/// The address of a host name or a dotted address, with the low 16 bits of the port.
std::optional<sockaddr_in> mz_resolve(const std::string& host, int port);

/// A negative port only fills in `address`, for `mz_send2`, and does not connect.
bool mz_connect(mz_socket_& socket, const std::string& host, int port);
bool mz_connect2(mz_socket_& socket, const sockaddr_in& address);

/// Binds to every interface, or to that of `host`. Port 0 takes a free one, which `mz_port` then tells.
bool mz_bind(mz_socket_& socket, int port);
bool mz_bind(mz_socket_& socket, const std::string& host, int port);
inline int mz_port(const mz_socket_& socket) {
    return ntohs(socket.address.sin_port);
}

bool mz_listen(mz_socket_& socket, int backlog);
/// Waits for a client. Null on failure.
Socket mz_accept(mz_socket_& listener);

// Sends and receives give a count of bytes, or -1 for an error unless they say otherwise.

/// Sends everything or fails.
int mz_send(mz_socket_& socket, const void* data, size_t length);
/// One datagram to the socket's `address`.
int mz_send2(mz_socket_& socket, const void* data, size_t length);
/// One datagram; 0 on a stream.
int mz_sendto(mz_socket_& socket, const void* data, size_t length, const sockaddr_in& to);

/// One datagram, or `size` bytes of a stream: fewer when the peer closes first, 0 on an error or time-out.
int mz_recv(mz_socket_& socket, void* buffer, size_t size);
/// Whatever one receive brings.
int mz_recv2(mz_socket_& socket, void* buffer, size_t size);
/// One datagram and its sender. On a stream it zeroes the buffer and gives 0.
int mz_recvfrom(mz_socket_& socket, void* buffer, size_t size, sockaddr_in& from);

bool mz_send_timeout(mz_socket_& socket, long seconds, long microseconds);
bool mz_recv_timeout(mz_socket_& socket, long seconds, long microseconds);

/// Ends all waiting on the socket, now and later: a receive gives 0 once nothing is left, an accept fails.
/// A thread that blocks on a socket calls this from a `std::stop_callback`.
void mz_interrupt(const mz_socket_& socket);

}  // namespace murvo
