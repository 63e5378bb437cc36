// One joystick, mouse or keyboard. It keeps its number and its elements while it is unplugged.
//
// A device is found (`preconfigure`), opened at its first use (`configure`), and delivers events between
// `start` and `stop`. All of that happens on the HID thread, or before there is one. The audio thread only
// asks for the name and the counts and sets LEDs, and the device's lock guards what those need.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/util_thread.h"
#include "lib/hid/hid_elements.h"

namespace murvo {

/// The HID thread, while there is one.
inline std::atomic<std::thread::id> g_hid_thread;

class OSX_Hid_Device {
public:
    /// A device of no type only serves to look at the elements.
    OSX_Hid_Device(HidDeviceType type, int num) : type_(type), num_(num), elements_(type) {}
    ~OSX_Hid_Device() { disconnect(); }

    bool preconfigure(HidServiceId service);
    bool configure();

    /// The first open starts the events, and the last close stops them.
    void open();
    void close();
    /// Passes the queued events on to the manager.
    void deliver_events();

    /// Nothing while the device is unplugged.
    std::optional<HidServiceId> service() const { return service_; }
    bool is_same_as(HidServiceId service) const;
    // These tell the device's readers.
    void unplugged();
    void plugged_in_again(HidServiceId service);

    const std::string& name() const { return name_; }
    const HidElements::Counts& counts() const { return elements_.counts(); }
    int count_elements(int message_type) const;
    bool send(const HidMsg& message);

private:
    bool start();
    void stop();
    void disconnect();
    bool is_unusable_trackpad();
    void push(HidMsg message) const;

    const HidDeviceType type_;
    const int num_;
    /// Fixed before the device is listed.
    std::string name_;
    HidIdentity identity_;
    std::optional<HidServiceId> service_;
    int open_count_ = 0;
    /// Held from `preconfigure` until the elements have been numbered.
    std::optional<std::vector<HidElementInfo>> element_tree_;
    bool enumerated_ = false;

    mutable XMutex mutex_;
    std::unique_ptr<HidConnection> connection_;
    HidElements elements_;
};

}  // namespace murvo
