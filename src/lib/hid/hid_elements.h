// The controls of one device, numbered as its buttons, axes, hats, wheels and LEDs, and the messages that
// their values become.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "lib/hid/hid_msg.h"
#include "platform/hid/hid_services.h"

namespace murvo {

/// The numbers of the USB usage tables that the back end knows.
namespace hid_usage {
inline constexpr int kDesktopPage = 1, kKeyboardPage = 7, kLedPage = 8, kButtonPage = 9;
inline constexpr int kMouse = 2, kJoystick = 4, kGamePad = 5, kKeyboard = 6, kKeypad = 7;
inline constexpr int kX = 48, kDial = 55, kWheel = 56, kHatSwitch = 57;
inline constexpr int kFirstKey = 4, kLastKey = 231, kLastLed = 77;
}  // namespace hid_usage

struct OSX_Hid_Device_Element {
    int cookie = 0;
    HidMessageType type{};
    /// Among the elements of its kind.
    int num = 0;
    HidUsage usage{};
    /// Of axes and LEDs only.
    int min_value = 0;
    int max_value = 0;
};

class HidElements {
public:
    /// The count of a kind that this type of device does not use.
    static constexpr int kUnused = -1;
    struct Counts {
        int buttons = 0, axes = 0, hats = 0, wheels = 0;
    };

    /// A device of no type takes every kind.
    explicit HidElements(HidDeviceType device_type);

    /// Numbers the elements of a tree, and adds the inputs among them to the connection's queue.
    void enumerate_elements(std::span<const HidElementInfo> tree, HidConnection& connection);
    /// Adds the known inputs to the queue of a device that has come back.
    void add_inputs_to(HidConnection& connection) const;

    const Counts& counts() const { return counts_; }
    /// The number of elements that make, or take, messages of this type.
    int count(int message_type) const;
    const OSX_Hid_Device_Element* led(int number) const;

    /// All of the message but the device's type and number. Nothing for an element that is not known.
    std::optional<HidMsg> message_for(HidConnection::Event event) const;

private:
    void add_input(const HidElementInfo& info, HidConnection& connection);
    void add_led(const HidElementInfo& info);

    HidDeviceType device_type_;
    Counts counts_;
    /// By cookie.
    std::map<int, OSX_Hid_Device_Element> inputs_;
    std::vector<OSX_Hid_Device_Element> leds_;
};

}  // namespace murvo
