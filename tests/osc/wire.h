// Packets put together by hand, and a socket to play the peer with.
#pragma once

#include <string>
#include <vector>

#include "base/util_network.h"
#include "support/wait.h"

namespace murvo::test {

// Big-endian, as OSC sends its numbers. A negative integer converts to its two's complement, so
// word(-1) is four bytes of 0xFF; floats are passed as bit patterns.
inline std::string word(uint32_t n) {
    return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
            static_cast<char>(n)};
}

// Adds one to four zeros: "/a" gets two, while "four" gets four more because a terminator is
// required.
inline std::string padded(const std::string& text) {
    return text + std::string(4 - text.size() % 4, '\0');
}

inline std::string message(const std::string& address, const std::string& types,
                           const std::string& arguments = "") {
    return padded(address) + padded(',' + types) + arguments;
}

inline std::string element(const std::string& content) {
    return word(content.size()) + content;
}

// The time tag 0, 1 means "immediately". An empty bundle is 16 bytes long.
inline std::string bundle(const std::vector<std::string>& contents = {}) {
    std::string bytes = padded("#bundle") + word(0) + word(1);
    for (const std::string& content : contents) bytes += element(content);
    return bytes;
}

/// A socket on a free loopback port.
class Peer {
public:
    Peer() {
        mz_bind(*socket_, kLoopbackAddress, 0);
        mz_recv_timeout(*socket_, kPatience.count(), 0);
    }

    int port() const { return mz_port(*socket_); }

    void send(int to_port, const std::string& bytes) {
        mz_sendto(*socket_, bytes.data(), bytes.size(), *mz_resolve(kLoopbackAddress, to_port));
    }

    std::string receive() {
        // Larger than any UDP payload, so nothing is cut off. An empty datagram gives "", and only
        // a failed or timed-out receive gives "nothing came".
        std::string bytes(65536, '\0');
        const int count = mz_recv(*socket_, bytes.data(), bytes.size());
        return count < 0 ? "nothing came" : bytes.substr(0, count);
    }

private:
    Socket socket_ = mz_udp_create();
};

// The port is not reserved for the caller once the temporary Peer is gone.
inline int free_port() {
    return Peer().port();
}

}  // namespace murvo::test
