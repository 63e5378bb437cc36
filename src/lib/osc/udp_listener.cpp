#include "lib/osc/udp_listener.h"

#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "lib/osc/osc_format.h"
#include "vm/murvo_vm.h"

namespace murvo {

bool UDP_Subscriber::subscribe(int port) {
    return port_ == kNoPort && UDP_Port_Manager::instance().subscribe(*this, static_cast<uint16_t>(port));
}

bool UDP_Subscriber::unsubscribe() {
    return port_ != kNoPort && UDP_Port_Manager::instance().unsubscribe(*this);
}

void UDP_Receiver::init() {
    socket_ = mz_udp_create();
    status_ = socket_->sock >= 0 ? Status::kCreated : Status::kFailed;
    setsockopt(socket_->sock, SOL_SOCKET, SO_RCVBUF, &kOscSocketBytes, sizeof kOscSocketBytes);
}

void UDP_Receiver::bind_to_port(int port) {
    status_ = socket_ && mz_bind(*socket_, port) ? Status::kBound : Status::kFailed;
}

void UDP_Receiver::close_sock() {
    mz_close(socket_);
    status_ = Status::kNew;
}

std::span<const char> UDP_Receiver::recv_next(std::span<char> buffer) {
    if (status_ != Status::kBound) {
        EM_log(LOG_SYSTEM, "(via OSC): recv -> socket not bound!");
        return {};
    }
    return buffer.first(std::max(0, mz_recvfrom(*socket_, buffer.data(), buffer.size(), sender_)));
}

UDP_Port_Listener::UDP_Port_Listener(int port) : port_(port) {
    receiver_.init();
    receiver_.bind_to_port(port);
    if (receiver_.status() == UDP_Receiver::Status::kBound) listen();
    if (!listening()) EM_log(LOG_CORE, "(via OSC): cannot bind to port %d!", port);
}

bool UDP_Port_Listener::add(UDP_Subscriber& subscriber) {
    std::scoped_lock lock(mutex_);
    if (std::ranges::count(subscribers_, &subscriber) > 0) {
        EM_log(LOG_INFO, "UDP_Port_Listener::add - error subscriber already exists");
        return false;
    }
    EM_log(LOG_INFO, "UDP_Port_Listener: adding subscriber");
    subscribers_.push_back(&subscriber);
    subscriber.port_ = port_;
    return true;
}

bool UDP_Port_Listener::drop(UDP_Subscriber& subscriber) {
    std::scoped_lock lock(mutex_);
    if (std::erase(subscribers_, &subscriber) == 0) return false;
    EM_log(LOG_INFO, "UDP_Port_Listener: dropping subscriber");
    subscriber.port_ = kNoPort;
    return true;
}

void UDP_Port_Listener::listen() {
    thread_.start([this](std::stop_token stop) { udp_port_listener_thread(stop); });
}

void UDP_Port_Listener::close() {
    thread_.wait();
    receiver_.close_sock();
    while (!subscribers_.empty()) drop(*subscribers_.back());
}

void UDP_Port_Listener::udp_port_listener_thread(const std::stop_token& stop) {
    raise_to_audio_priority();
    EM_log(LOG_INFO, "UDP_Port_Listener:: starting receive loop\n");
    const std::stop_callback wake(stop, [this] { receiver_.interrupt(); });
    while (!stop.stop_requested()) recv_mesg();
    EM_log(LOG_INFO, "UDP_Port_Listener:: receive loop terminated\n");
}

void UDP_Port_Listener::recv_mesg() {
    const std::span<const char> datagram = receiver_.recv_next(buffer_);
    if (datagram.empty()) {
        EM_log(LOG_INFO, "recvLen 0 on socket, returning 0");
        return;
    }
    std::scoped_lock lock(mutex_);
    for (UDP_Subscriber* subscriber : subscribers_) subscriber->onReceive(datagram);
}

UDP_Port_Manager::UDP_Port_Manager() {
    std::atexit(osc_detach);
}

UDP_Port_Manager& UDP_Port_Manager::instance() {
    static auto& manager = *new UDP_Port_Manager;
    return manager;
}

bool UDP_Port_Manager::subscribe(UDP_Subscriber& subscriber, int port) {
    std::scoped_lock lock(mutex_);
    if (!listeners_.contains(port)) {
        EM_log(LOG_INFO, "PortManager:  starting Listener on %d", port);
        auto listener = std::make_unique<UDP_Port_Listener>(port);
        if (!listener->listening()) return false;
        listeners_[port] = std::move(listener);
    }
    return listeners_[port]->add(subscriber);
}

bool UDP_Port_Manager::unsubscribe(UDP_Subscriber& subscriber) {
    std::scoped_lock lock(mutex_);
    const int port = subscriber.port();
    if (port < 0) {
        EM_log(LOG_INFO, "error, subscriber's port < 0, return false");
        return false;
    }
    const auto entry = listeners_.find(port);
    if (entry == listeners_.end()) {
        EM_log(LOG_INFO, "error, cannot unsubscribe: port %d not in use", port);
        return false;
    }
    const bool dropped = entry->second->drop(subscriber);
    if (entry->second->nsubs() == 0) {
        EM_log(LOG_INFO, "PortManager: Listener on port %d is empty - removing", port);
        listeners_.erase(entry);
    }
    return dropped;
}

void UDP_Port_Manager::init() {
    std::scoped_lock lock(mutex_);
    listeners_.clear();
}

void osc_detach() {
    UDP_Port_Manager::instance().init();
}

void raise_to_audio_priority() {
    if (Murvo_VM::our_priority != INT_MAX) Murvo_VM::set_priority(Murvo_VM::our_priority, nullptr);
}

}  // namespace murvo
