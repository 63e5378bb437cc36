/*
 * Sorts the system's input devices into numbered lists and carries events and requests to them.
 * `Hid_init2` builds the back end and adds the devices already present; `Hid_poll` then takes
 * notices from the run loop one by one, for arrivals, removals, input and queued requests. Opening
 * and closing cross from the caller to the polling thread through a locked buffer followed by a
 * wake-up. The back end must outlive the polling thread, whose handlers use it without a null
 * check.
 */
#include "lib/hid/util_hid.h"

#include <utility>

#include "base/murvo_errmsg.h"
#include "lib/hid/hid_device.h"

namespace murvo {
namespace {

using namespace hid_usage;

constexpr std::chrono::seconds kLongestPoll{86400};

/// The devices of one type. They are only ever appended, so each keeps its number and its address.
class DeviceList {
public:
    DeviceList(HidDeviceType type, const char* noun) : type(type), noun(noun) {}

    int size() const {
        std::scoped_lock lock(mutex_);
        return static_cast<int>(devices_.size());
    }
    OSX_Hid_Device* at(int num) const {
        std::scoped_lock lock(mutex_);
        // The pointer stays good after the lock is released: when the vector grows it moves the
        // owning pointers, not the devices, and no device is erased.
        return num >= 0 && std::cmp_less(num, devices_.size()) ? devices_[num].get() : nullptr;
    }
    void append(std::unique_ptr<OSX_Hid_Device> device) {
        std::scoped_lock lock(mutex_);
        devices_.push_back(std::move(device));
    }
    OSX_Hid_Device* find(auto wanted) const {
        // Each `at` takes the lock anew, so `wanted` runs without it. The search ends at the first
        // number past the end, where `at` gives null.
        for (int num = 0; OSX_Hid_Device* device = at(num); ++num) {
            if (wanted(*device)) return device;
        }
        return nullptr;
    }

    const HidDeviceType type;
    const char* const noun;
    /// Counts the devices of one scan for the log, those that are ignored too.
    int attempts = 0;

private:
    mutable XMutex mutex_;
    std::vector<std::unique_ptr<OSX_Hid_Device>> devices_;
};

struct Request {
    void (OSX_Hid_Device::*operation)();
    OSX_Hid_Device* device;
};

/// Everything that exists from `Hid_init2` to `Hid_quit2`.
struct BackEnd {
    HidRunLoop run_loop;
    std::array<DeviceList, 3> lists{
        {{MZ_HID_DEV_JOYSTICK, "joystick"}, {MZ_HID_DEV_MOUSE, "mouse"}, {MZ_HID_DEV_KEYBOARD, "keyboard"}}};
    XMutex request_mutex;
    std::vector<Request> hid_operation_buffer;
};

std::unique_ptr<BackEnd> g_back_end;

DeviceList* list_of(HidDeviceType type) {
    if (!g_back_end) return nullptr;
    for (DeviceList& list : g_back_end->lists) {
        if (list.type == type) return &list;
    }
    return nullptr;
}

OSX_Hid_Device* device_at(HidDeviceType type, int num) {
    const DeviceList* list = list_of(type);
    return list ? list->at(num) : nullptr;
}

OSX_Hid_Device* device_of(HidServiceId service) {
    const auto serves = [&](const OSX_Hid_Device& device) { return device.service() == service; };
    for (const DeviceList& list : g_back_end->lists) {
        if (OSX_Hid_Device* device = list.find(serves)) return device;
    }
    return nullptr;
}

/// Goes by the controls of a device that does not say what it is.
HidDeviceType guess_type(HidServiceId service) {
    EM_log(LOG_INFO, "hid: device not recognized, attempting to determine HID type");
    OSX_Hid_Device probe(MZ_HID_DEV_NONE, 0);
    if (!probe.preconfigure(service) || !probe.configure()) return MZ_HID_DEV_NONE;
    const HidElements::Counts& has = probe.counts();
    // The order decides: three axes make a joystick whatever else there is, two axes with five
    // buttons make a mouse, and one axis with buttons makes a keyboard. One axis alone gives no
    // type, and the device is left out.
    if (has.hats > 0 || has.axes > 2) return MZ_HID_DEV_JOYSTICK;
    if (has.axes == 2) return MZ_HID_DEV_MOUSE;
    return has.buttons > 0 ? MZ_HID_DEV_KEYBOARD : MZ_HID_DEV_NONE;
}

HidDeviceType type_of(HidServiceId service) {
    const std::optional<HidUsage> primary = hid_services().primary_usage(service);
    if (!primary) return MZ_HID_DEV_NONE;
    // Only a usage from another page is worth guessing at. A desktop usage that the switch does
    // not name is ignored, like a device without a primary usage.
    if (primary->page != kDesktopPage) return guess_type(service);
    switch (primary->usage) {
    case kJoystick:
    case kGamePad: return MZ_HID_DEV_JOYSTICK;
    case kMouse: return MZ_HID_DEV_MOUSE;
    case kKeyboard:
    case kKeypad: return MZ_HID_DEV_KEYBOARD;
    default: return MZ_HID_DEV_NONE;
    }
}

void add_device(DeviceList& list, HidServiceId service) {
    const auto has_come_back = [&](const OSX_Hid_Device& known) {
        // Only a known device that has lost its service can match, so a second identical device
        // plugged in beside the first gets a number of its own, while a returning one keeps its
        // old number.
        return !known.service() && known.is_same_as(service);
    };
    if (OSX_Hid_Device* known = list.find(has_come_back)) {
        EM_log(LOG_INFO, "hid: %s %s reattached", list.noun, known->name().c_str());
        known->plugged_in_again(service);
        return;
    }
    EM_log(LOG_INFO, "hid: preconfiguring %s %i", list.noun, list.attempts);
    const LogIndent indent;
    // The size before the append is the index that the device will get. A rejected device uses up
    // no number but does raise `attempts`: with two listed, a rejected one is logged as 2 and the
    // next as 3, though that one becomes number 2.
    auto device = std::make_unique<OSX_Hid_Device>(list.type, list.size());
    if (device->preconfigure(service)) {
        // Appended only once it is preconfigured, since the audio thread can see it from here on.
        list.append(std::move(device));
    } else {
        EM_log(LOG_INFO, "hid: ignoring %i, invalid %s", list.attempts, list.noun);
    }
    ++list.attempts;
}

void Hid_new_devices(std::span<const HidServiceId> services) {
    EM_log(LOG_INFO, "hid: new device(s) found");
    for (DeviceList& list : g_back_end->lists) list.attempts = list.size();
    for (const HidServiceId service : services) {
        if (DeviceList* list = list_of(type_of(service))) add_device(*list, service);
    }
}

void Hid_device_removed(HidServiceId service) {
    if (OSX_Hid_Device* device = device_of(service)) device->unplugged();
}

void Hid_callback(HidServiceId service) {
    if (OSX_Hid_Device* device = device_of(service)) device->deliver_events();
}

int request(void (OSX_Hid_Device::*operation)(), OSX_Hid_Device* device) {
    if (!device) return kHidFailure;
    {
        std::scoped_lock lock(g_back_end->request_mutex);
        g_back_end->hid_operation_buffer.push_back({operation, device});
    }
    // The wake comes after the push, so the polling thread finds the request when it looks.
    g_back_end->run_loop.wake();
    return kHidSuccess;
}

void Hid_do_operation() {
    std::vector<Request> requests;
    {
        std::scoped_lock lock(g_back_end->request_mutex);
        // Taking the whole buffer lets the operations run without the lock, in the order they were
        // queued, while new requests can still come in. One pass may serve several wake-ups; a
        // later one then finds the buffer empty and does nothing.
        requests.swap(g_back_end->hid_operation_buffer);
    }
    for (const auto [operation, device] : requests) (device->*operation)();
}

}  // namespace

void Hid_init2() {
    if (g_back_end) return;
    // The back end stays even if the steps below fail. The lists are then empty, counts are 0, and
    // another call does not try again until `Hid_quit2` has run.
    g_back_end = std::make_unique<BackEnd>();
    if (!hid_services().available()) {
        EM_log(LOG_SEVERE, "hid: error: unable to retrieving hidMatchDictionary, unable to initialize");
    } else if (const auto present = hid_services().watch(g_back_end->run_loop)) {
        Hid_new_devices(*present);
    } else {
        EM_log(LOG_SEVERE, "hid: error: unable to retrieving matching services, unable to initialize");
    }
}

void Hid_quit2() {
    if (!g_back_end) return;
    g_hid_thread = std::thread::id();
    // The services were given the run loop to watch with, so they must let go of it before it is
    // destroyed.
    hid_services().unwatch();
    g_back_end.reset();
}

void Hid_init() {
    g_hid_thread = std::this_thread::get_id();
}

void Hid_poll() {
    using Notice = HidRunLoop::Notice;
    // Fixed once on entry, so a steady flow of notices does not put off the end.
    const auto deadline = std::chrono::steady_clock::now() + kLongestPoll;
    while (const std::optional<Notice> notice = g_back_end->run_loop.next(deadline)) {
        switch (notice->kind) {
        case Notice::kArrived: Hid_new_devices({&notice->service, 1}); break;
        case Notice::kRemoved: Hid_device_removed(notice->service); break;
        case Notice::kInput: Hid_callback(notice->service); break;
        default: Hid_do_operation(); break;
        }
    }
}

void Hid_quit() {
    if (g_back_end) g_back_end->run_loop.stop();
}

int Hid_count(HidDeviceType list) {
    const DeviceList* devices = list_of(list);
    return devices ? devices->size() : 0;
}

int Hid_count_elements(HidDeviceType list, int num, int message_type) {
    const OSX_Hid_Device* device = device_at(list, num);
    return device ? device->count_elements(message_type) : kHidFailure;
}

int Hid_open(HidDeviceType list, int num) {
    // Success means only that the request was queued; how the opening itself went is not reported
    // here.
    return request(&OSX_Hid_Device::open, device_at(list, num));
}

int Hid_close(HidDeviceType list, int num) {
    return request(&OSX_Hid_Device::close, device_at(list, num));
}

const char* Hid_name(HidDeviceType list, int num) {
    const OSX_Hid_Device* device = device_at(list, num);
    return device ? device->name().c_str() : nullptr;
}

int Keyboard_send(int num, const HidMsg& message) {
    OSX_Hid_Device* keyboard = device_at(MZ_HID_DEV_KEYBOARD, num);
    // Unlike opening and closing, this runs at once on the calling thread, so the result is that
    // of the send itself.
    return keyboard && keyboard->send(message) ? kHidSuccess : kHidFailure;
}

}  // namespace murvo
