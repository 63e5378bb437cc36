// Listening on UDP ports. A port has one socket and one thread, however many subscribers share it, from its
// first subscriber to its last.
//
// Locks are taken in this order: the manager's, a listener's, then whatever a subscriber takes in
// `onReceive`.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "base/util_network.h"
#include "base/util_thread.h"

namespace murvo {

inline constexpr int kNoPort = -1;

/// A mutex that a thread cannot take twice in a row while another waits for it. Under a flood of datagrams a
/// listener would otherwise keep the audio thread out for as long as the flood lasts.
class FairMutex {
public:
    void lock() {
        std::scoped_lock next_in_line(turnstile_);
        mutex_.lock();
    }
    void unlock() { mutex_.unlock(); }

private:
    XMutex turnstile_;
    XMutex mutex_;
};

/// Receives the datagrams of one port. A subclass unsubscribes in its destructor.
class UDP_Subscriber {
public:
    virtual ~UDP_Subscriber() = default;

    /// Only the low 16 bits of the port count. False when it cannot be bound, or when already subscribed.
    bool subscribe(int port);
    /// Once this has returned, `onReceive` is not running and will not be called again.
    bool unsubscribe();
    int port() const { return port_; }

    /// Called on the port's thread.
    virtual void onReceive(std::span<const char> datagram) = 0;

private:
    friend class UDP_Port_Listener;
    std::atomic<int> port_ = kNoPort;
};

/// A socket that is bound to a port on every interface.
class UDP_Receiver {
public:
    enum class Status { kNew, kCreated, kBound, kFailed };

    void init();
    void bind_to_port(int port);
    void close_sock();
    Status status() const { return status_; }

    /// Waits for a datagram and returns as much of it as fits. Empty after an error or an interruption.
    std::span<const char> recv_next(std::span<char> buffer);
    /// Ends this and every later wait. Any thread may call it.
    void interrupt() const { mz_interrupt(*socket_); }

private:
    Socket socket_;
    Status status_ = Status::kNew;
    sockaddr_in sender_{};
};

class UDP_Port_Listener {
public:
    /// Reports a port that it cannot bind, and is then not `listening`.
    explicit UDP_Port_Listener(int port);
    ~UDP_Port_Listener() { close(); }

    bool listening() const { return thread_.started(); }
    bool add(UDP_Subscriber& subscriber);
    bool drop(UDP_Subscriber& subscriber);
    size_t nsubs() const { return subscribers_.size(); }

private:
    static constexpr size_t kLargestDatagram = 8192;

    void listen();
    void close();
    void udp_port_listener_thread(const std::stop_token& stop);
    void recv_mesg();

    const int port_;
    UDP_Receiver receiver_;
    std::array<char, kLargestDatagram> buffer_{};
    FairMutex mutex_;
    std::vector<UDP_Subscriber*> subscribers_;
    XThread thread_;
};

class UDP_Port_Manager {
public:
    static UDP_Port_Manager& instance();

    bool subscribe(UDP_Subscriber& subscriber, int port);
    bool unsubscribe(UDP_Subscriber& subscriber);
    /// Starts afresh: closes every port, and so ends every subscription.
    void init();

private:
    UDP_Port_Manager();

    /// The audio thread subscribes, but whichever thread ends the process closes the ports.
    XMutex mutex_;
    std::map<int, std::unique_ptr<UDP_Port_Listener>> listeners_;
};

/// Closes every port that a receiver listens on.
void osc_detach();

/// Gives the calling thread the machine's priority, where the system allows it.
void raise_to_audio_priority();

}  // namespace murvo
