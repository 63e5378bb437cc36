// Stands in for a remote engine: records each request and answers it as told.
#pragma once

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/util_network.h"
#include "host/wire.h"
#include "support/wait.h"

namespace murvo::test {

using Request = std::vector<Packet>;

class FakeServer {
public:
    explicit FakeServer(std::string reply = kSuccess.bytes()) : reply_(std::move(reply)) {
        mz_bind(*listener_, kLoopbackAddress, 0);
        mz_listen(*listener_, 4);
        thread_ = std::jthread([this] {
            while (const Socket client = mz_accept(*listener_)) serve(*client);
        });
    }
    ~FakeServer() { mz_interrupt(*listener_); }

    int port() const { return mz_port(*listener_); }

    /// Waits for the oldest request not yet taken. It is given without its done packet.
    Request take() {
        Request request{{.type = -1}};
        wait_until([&] {
            const std::scoped_lock lock(mutex_);
            if (requests_.empty()) return false;
            request = requests_.front();
            requests_.erase(requests_.begin());
            return true;
        });
        return request;
    }

private:
    void serve(mz_socket_& client) {
        Request request;
        for (std::string bytes(kPacketSize, 0); mz_recv(client, bytes.data(), bytes.size()) == kPacketSize;) {
            const Packet packet = Packet::from(bytes);
            if (packet.type == kDone) {
                const std::scoped_lock lock(mutex_);
                requests_.push_back(request);
                mz_send(client, reply_.data(), reply_.size());
            }
            request.push_back(packet);
        }
    }

    const std::string reply_;
    const Socket listener_ = mz_tcp_create(false);
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::jthread thread_;
};

/// A port that is taken, but on which nobody listens.
class DeafPort {
public:
    DeafPort() { mz_bind(*socket_, kLoopbackAddress, 0); }
    int port() const { return mz_port(*socket_); }

private:
    const Socket socket_ = mz_tcp_create(false);
};

}  // namespace murvo::test
