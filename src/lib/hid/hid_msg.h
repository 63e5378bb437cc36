// The message of a human-interface device, and the codes in it. Scripts see the same numbers.
#pragma once

#include <array>
#include <cstdint>

namespace murvo {

enum HidDeviceType : int32_t {
    MZ_HID_DEV_NONE,
    MZ_HID_DEV_JOYSTICK,
    MZ_HID_DEV_MOUSE,
    MZ_HID_DEV_KEYBOARD,
    MZ_HID_DEV_WIIREMOTE,
    MZ_HID_DEV_TILTSENSOR,
    MZ_HID_DEV_TABLET,
    MZ_HID_DEV_COUNT,
};

enum HidMessageType : int32_t {
    MZ_HID_JOYSTICK_AXIS,
    MZ_HID_BUTTON_DOWN,
    MZ_HID_BUTTON_UP,
    MZ_HID_JOYSTICK_HAT,
    MZ_HID_JOYSTICK_BALL,
    MZ_HID_MOUSE_MOTION,
    MZ_HID_MOUSE_WHEEL,
    MZ_HID_DEVICE_CONNECTED,
    MZ_HID_DEVICE_DISCONNECTED,
    MZ_HID_ACCELEROMETER,
    MZ_HID_WIIREMOTE_IR,
    MZ_HID_LED,
    MZ_HID_FORCE_FEEDBACK,
    MZ_HID_SPEAKER,
    MZ_HID_TABLET_PRESSURE,
    MZ_HID_TABLET_MOTION,
    MZ_HID_TABLET_ROTATION,
    MZ_HID_MSG_COUNT,
};

/// What the numbers mean depends on the type:
///
///     axis            fdata: position from -1 to 1
///     button, hat     idata: value; for a key also its usage code and its character
///     mouse motion    idata: delta x, delta y, cursor x, cursor y     fdata: cursor x and y from 0 to 1
///     wheel           idata: delta x, delta y
///     accelerometer   idata: x, y, z
struct HidMsg {
    int32_t device_type = MZ_HID_DEV_NONE;
    int32_t device_num = 0;
    int32_t type = 0;
    /// The element's number among those of its kind; for a key, its usage code.
    int32_t which = 0;
    std::array<int32_t, 4> idata{};
    std::array<double, 4> fdata{};
    bool operator==(const HidMsg&) const = default;
};

}  // namespace murvo
