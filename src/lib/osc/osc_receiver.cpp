/*
 * Splits arriving datagrams into messages and offers each one to the listed address spaces; a
 * separate queue keeps whole packets for callers that poll. A space owns its receivers, while the
 * receiver holds plain pointers to its spaces, so add_address and remove_address have to change
 * both sides. The mutex covers the list of spaces and the polled packets.
 */
#include "lib/osc/osc_receiver.h"

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

constexpr size_t kMostPolledPackets = 256;

}  // namespace

bool OSC_Receiver::listen(int port) {
    bind_to_port(port);
    return listen();
}

bool OSC_Receiver::listen() {
    // The old port is given up first, so without a chosen port the receiver ends up silent and the
    // result is false.
    unsubscribe();
    return requested_port_ != kNoPort && subscribe(requested_port_);
}

size_t OSC_Receiver::add_address(OSC_Address_Space& space) {
    space.setReceiver(shared_from_this());
    std::scoped_lock lock(mutex_);
    spaces_.push_back(&space);
    return spaces_.size();
}

void OSC_Receiver::remove_address(OSC_Address_Space& space) {
    // The space may be the last owner, and the lock must be given back before the receiver goes.
    const auto self = shared_from_this();
    std::erase(space.receivers_, self);
    // Waits for a distribute_message under way, so that once this returns the port's thread no
    // longer uses the space, which may then be destroyed.
    std::scoped_lock lock(mutex_);
    std::erase(spaces_, &space);
}

void OSC_Receiver::handle_mesg(std::span<const char> packet) {
    parse_osc_packet(packet, [this](const OSCMesg& message) { distribute_message(message); });
}

void OSC_Receiver::distribute_message(const OSCMesg& message) {
    std::scoped_lock lock(mutex_);
    for (OSC_Address_Space* space : spaces_) space->try_queue_mesg(message);
}

void OSC_Receiver::next_write(std::span<const char> packet) {
    std::scoped_lock lock(mutex_);
    // The 257th unread packet pushes out the oldest.
    if (polled_packets_.size() == kMostPolledPackets) polled_packets_.pop_front();
    polled_packets_.emplace_back(packet.begin(), packet.end());
}

bool OSC_Receiver::has_mesg() {
    std::scoped_lock lock(mutex_);
    return !polled_packets_.empty();
}

std::optional<std::string> OSC_Receiver::get_mesg() {
    std::scoped_lock lock(mutex_);
    if (polled_packets_.empty()) return std::nullopt;
    std::string packet = std::move(polled_packets_.front());
    polled_packets_.pop_front();
    return packet;
}

void OSC_Receiver::parse(std::span<const char> packet) {
    EM_log(LOG_FINER, "OSC_Receiver: print message length %zu", packet.size());
    for (const unsigned char byte : packet) print_err("\t%c(%0x):", byte, byte);
    print_err("\n");
}

void osc_recv_thread(std::stop_token stop) {
    raise_to_audio_priority();
    while (XThread::sleep(stop, std::chrono::microseconds(10))) {
    }
}

}  // namespace murvo
