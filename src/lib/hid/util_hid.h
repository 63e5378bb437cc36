// The drivers of human-interface devices: their common shape, and the back end that serves joysticks, mice
// and keyboards through the system's services.
//
// The back end keeps a numbered list for each of the three types. The audio thread finds the devices present
// at the start, and after that only reads the lists and queues requests; the HID thread does the rest.
#pragma once

#include "lib/hid/hid_msg.h"

namespace murvo {

inline constexpr int kHidSuccess = 0;
inline constexpr int kHidFailure = -1;

/// The operations on one type of device. Those that it lacks are null.
struct HidDriver {
    void (*init)() = nullptr;
    void (*quit)() = nullptr;
    int (*count)() = nullptr;
    int (*count_elements)(int num, int message_type) = nullptr;
    // These four give `kHidSuccess` or `kHidFailure`.
    int (*open)(int num) = nullptr;
    int (*close)(int num) = nullptr;
    int (*send)(int num, const HidMsg& message) = nullptr;
    int (*read)(int num, int message_type, int which, HidMsg& message) = nullptr;
    /// Null when there is no such device.
    const char* (*name)(int num) = nullptr;
    const char* driver_name = "unknown";
};

/// Makes the lists and finds the devices that are present, unless that has been done.
void Hid_init2();
/// Frees the devices. The HID thread must have ended.
void Hid_quit2();

/// The first call of the HID thread.
void Hid_init();
/// Serves the devices until `Hid_quit`, or for a day.
void Hid_poll();
/// Makes the present or the next `Hid_poll` return. For any thread.
void Hid_quit();

// The operations on the list of one type. A number that is not in it gives `kHidFailure` or null.
int Hid_count(HidDeviceType list);
int Hid_count_elements(HidDeviceType list, int num, int message_type);
/// Opening and closing only leave a request for the HID thread.
int Hid_open(HidDeviceType list, int num);
int Hid_close(HidDeviceType list, int num);
const char* Hid_name(HidDeviceType list, int num);

/// Sets an LED.
int Keyboard_send(int num, const HidMsg& message);

/// The back end has no tracking of its own: the cursor comes with each motion.
inline int Mouse_start_cursor_track() {
    return kHidFailure;
}
inline int Mouse_stop_cursor_track() {
    return kHidSuccess;
}

}  // namespace murvo
