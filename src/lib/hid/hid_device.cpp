/*
 * Takes one device through being found, configured, started, stopped, unplugged and plugged in
 * again. The service says whether the device is present, the connection whether it is configured,
 * and the open count whether its events are wanted. Name, identity and numbered elements outlast a
 * disconnect, so a device that returns takes up its old place. Queued events become messages here,
 * are stamped with the device's type and number and go to HidInManager. Changes to the connection
 * and the elements are made under the mutex, since other threads use both.
 */
#include "lib/hid/hid_device.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "base/murvo_errmsg.h"
#include "lib/hid/hid_manager.h"

namespace murvo {
namespace {

constexpr int kQueueDepth = 50;
constexpr size_t kLongestName = 255;
/// By device type.
constexpr std::array kDefaultNames = {"Human Interface Device", "Joystick", "Mouse", "Keyboard"};

// Called from asserts alone, hence the attribute for builds without them. A default id means that
// there is no HID thread, and then any thread passes.
[[maybe_unused]] bool may_touch_devices() {
    const std::thread::id hid_thread = g_hid_thread;
    return hid_thread == std::thread::id() || hid_thread == std::this_thread::get_id();
}

}  // namespace

// Does nothing when the device already has a service. Nothing is stored until the properties have
// been read and the driver has loaded.
bool OSX_Hid_Device::preconfigure(HidServiceId service) {
    assert(may_touch_devices());
    if (service_) return true;
    std::optional<HidProperties> properties = hid_services().properties(service);
    if (!properties || !hid_services().load_driver(service)) return false;

    // True only the first time, as the name is never empty afterwards. A device that comes back
    // keeps its first name and identity.
    if (name_.empty()) {
        identity_ = properties->identity;
        name_ = identity_.product.value_or("").substr(0, kLongestName);
        if (name_.empty()) name_ = kDefaultNames[type_];
    }
    // Once the elements have been numbered the new tree is dropped, or they would be counted a
    // second time.
    if (!enumerated_) element_tree_ = std::move(properties->elements);
    service_ = service;
    // `disconnect` clears the service, so the line below then returns false.
    if (is_unusable_trackpad()) disconnect();
    return service_.has_value();
}

/// The built-in trackpad counts as a mouse only where it has a wheel element.
bool OSX_Hid_Device::is_unusable_trackpad() {
    if (type_ != MZ_HID_DEV_MOUSE || name_ != "Trackpad" || identity_.manufacturer != "Apple") return false;
    // The wheels are counted only when the elements are enumerated, so the device has to be
    // configured before it can be judged.
    configure();
    return counts().wheels == 0;
}

bool OSX_Hid_Device::configure() {
    assert(may_touch_devices());
    if (connection_) return true;
    if (!service_) return false;
    EM_log(LOG_INFO, "hid: configuring %s", name_.c_str());
    std::unique_ptr<HidConnection> connection = hid_services().open(*service_, kQueueDepth);
    if (!connection || !(enumerated_ || element_tree_)) return false;

    // Taken after the connection has been opened, so `send` and `count_elements` are not held up
    // by that.
    std::scoped_lock lock(mutex_);
    if (enumerated_) {
        elements_.add_inputs_to(*connection);
    } else {
        // The exchange empties the member, and the temporary tree lives until the end of the
        // statement, which is as long as the enumeration needs it.
        elements_.enumerate_elements(*std::exchange(element_tree_, std::nullopt), *connection);
        enumerated_ = true;
    }
    connection_ = std::move(connection);
    return true;
}

void OSX_Hid_Device::open() {
    if (open_count_++ == 0) start();
}

void OSX_Hid_Device::close() {
    if (--open_count_ == 0) stop();
}

bool OSX_Hid_Device::start() {
    EM_log(LOG_INFO, "hid: starting %s", name_.c_str());
    const LogIndent indent;
    if (!configure()) {
        EM_log(LOG_SEVERE, "hid: error configuring %s", name_.c_str());
        return false;
    }
    EM_log(LOG_INFO, "hid: adding %s to run loop", name_.c_str());
    const bool started = connection_->start();
    if (!started) EM_log(LOG_SEVERE, "hid: error starting event queue for %s", name_.c_str());
    return started;
}

void OSX_Hid_Device::stop() {
    assert(may_touch_devices());
    if (connection_ && !connection_->stop()) {
        EM_log(LOG_INFO, "hid: error stopping event queue for %s", name_.c_str());
    }
}

// The queue is stopped while the connection still exists. The open count stays, which is how
// `plugged_in_again` knows that there are readers to serve.
void OSX_Hid_Device::disconnect() {
    assert(may_touch_devices());
    if (open_count_ != 0) stop();
    service_.reset();
    std::scoped_lock lock(mutex_);
    connection_.reset();
}

// Drains the queue until a read yields no event. Events from unknown elements are passed over.
void OSX_Hid_Device::deliver_events() {
    if (!connection_) return;
    HidConnection::Event event;
    HidConnection::Read result;
    while ((result = connection_->next_event(event)) == HidConnection::Read::kEvent) {
        if (const std::optional<HidMsg> message = elements_.message_for(event)) push(*message);
    }
    if (result == HidConnection::Read::kFailed) EM_log(LOG_INFO, "hid: warning: getNextEvent failed");
}

bool OSX_Hid_Device::is_same_as(HidServiceId service) const {
    const std::optional<HidProperties> properties = hid_services().properties(service);
    // A device that states nothing about itself matches no other, or two such devices would be
    // taken for one.
    return properties && identity_ != HidIdentity() && identity_ == properties->identity;
}

void OSX_Hid_Device::unplugged() {
    EM_log(LOG_INFO, "hid: %s disconnected", name_.c_str());
    disconnect();
    push({.type = MZ_HID_DEVICE_DISCONNECTED});
}

// Readers hear of the return only if there are some and the events are running again.
void OSX_Hid_Device::plugged_in_again(HidServiceId service) {
    if (!preconfigure(service)) {
        EM_log(LOG_INFO, "hid: error during reconfiguration of %s", name_.c_str());
    } else if (open_count_ != 0 && start()) {
        push({.type = MZ_HID_DEVICE_CONNECTED});
    }
}

// Takes a copy to stamp. The manager finds the reading side by these two fields.
void OSX_Hid_Device::push(HidMsg message) const {
    message.device_type = type_;
    message.device_num = num_;
    HidInManager::push_message(message);
}

int OSX_Hid_Device::count_elements(int message_type) const {
    std::scoped_lock lock(mutex_);
    return elements_.count(message_type);
}

// The lock is held to the end, so the HID thread cannot drop the connection while the LED is being
// set.
bool OSX_Hid_Device::send(const HidMsg& message) {
    std::scoped_lock lock(mutex_);
    const OSX_Hid_Device_Element* led = elements_.led(message.which);
    if (!connection_ || message.type != MZ_HID_LED || !led) return false;
    // Not `std::clamp`: a device may state its range the wrong way round.
    const int value = std::min(std::max(message.idata[0], led->min_value), led->max_value);
    return connection_->set_element(led->cookie, value);
}

}  // namespace murvo
