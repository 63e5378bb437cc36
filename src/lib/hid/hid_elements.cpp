/*
 * Sorts a device's elements into kinds, numbers each kind from 0 and turns raw values into
 * messages. Enumeration walks the tree once, queues the inputs on the connection and keeps them by
 * cookie, with LEDs in a list of their own. Each later event is looked up by its cookie, and the
 * stored element decides the message's type, number and scaling. The numbers stay as they are when
 * a device returns, as only the queue is filled again.
 */
#include "lib/hid/hid_elements.h"

#include <utility>

#include "base/murvo_errmsg.h"
#include "lib/hid/hid_keys.h"

namespace murvo {
namespace {

using namespace hid_usage;

// What the elements of a kind have in common: the counter that numbers them, and the message type
// that they get on a joystick or on another device.
struct InputKind {
    const char* name;
    int HidElements::Counts::*count;
    HidMessageType on_joystick;
    HidMessageType elsewhere;
};

constexpr InputKind kButtonKind{"button", &HidElements::Counts::buttons, MZ_HID_BUTTON_DOWN,
                                MZ_HID_BUTTON_DOWN};
constexpr InputKind kAxisKind{"axis", &HidElements::Counts::axes, MZ_HID_JOYSTICK_AXIS, MZ_HID_MOUSE_MOTION};
constexpr InputKind kWheelKind{"wheel", &HidElements::Counts::wheels, MZ_HID_JOYSTICK_AXIS,
                               MZ_HID_MOUSE_WHEEL};
constexpr InputKind kHatKind{"hat", &HidElements::Counts::hats, MZ_HID_JOYSTICK_HAT, MZ_HID_JOYSTICK_HAT};

// Null means that the element is not taken. On the desktop page usages 48 to 55 are axes, 56 is
// the wheel and 57 the hat, while on the keyboard page only 4 to 231 count as keys.
const InputKind* input_kind(HidUsage what) {
    const auto [page, usage] = what;
    if (page == kButtonPage) return &kButtonKind;
    if (page == kKeyboardPage) return usage >= kFirstKey && usage <= kLastKey ? &kButtonKind : nullptr;
    if (page == kDesktopPage) {
        if (usage >= kX && usage <= kDial) return &kAxisKind;
        if (usage == kWheel) return &kWheelKind;
        if (usage == kHatSwitch) return &kHatKind;
    }
    EM_log(page == kDesktopPage ? LOG_INFO : LOG_FINER, "unknown page: %i usage: %i", page, usage);
    return nullptr;
}

/// Maps the axis's range onto -1 to 1. One without a range rests in the middle.
double axis_position(const OSX_Hid_Device_Element& axis, double value) {
    const double low = axis.min_value, high = axis.max_value;
    return high == low ? 0.0 : (value - low) * 2.0 / (high - low) - 1.0;
}

/// 0 at a display's first pixel and 1 at its last.
double across_display(float position, float origin, float pixels) {
    return pixels > 1 ? static_cast<double>(position - origin) / (pixels - 1) : 0.0;
}

// Without a cursor the message stays as it was. Without a display under it, only the scaled
// position is left out.
void add_cursor(HidMsg& message) {
    const std::optional<ScreenPoint> cursor = hid_services().cursor();
    if (!cursor) return;
    message.idata[2] = cursor->x;
    message.idata[3] = cursor->y;
    if (const std::optional<DisplayBounds> display = hid_services().display_at(*cursor)) {
        message.fdata[0] = across_display(cursor->x, display->left, display->width);
        message.fdata[1] = across_display(cursor->y, display->top, display->height);
    }
}

}  // namespace

// `add_input` skips a kind whose counter is `kUnused`, so a keyboard takes nothing but buttons.
HidElements::HidElements(HidDeviceType device_type) : device_type_(device_type) {
    if (device_type == MZ_HID_DEV_MOUSE) counts_ = {.hats = kUnused};
    if (device_type == MZ_HID_DEV_KEYBOARD) counts_ = {.axes = kUnused, .hats = kUnused, .wheels = kUnused};
}

void HidElements::enumerate_elements(std::span<const HidElementInfo> tree, HidConnection& connection) {
    for (const HidElementInfo& info : tree) {
        // An element without a type or usage is skipped together with its children.
        if (!info.type || !info.usage) continue;
        if (info.type == HidElementInfo::kCollection) {
            // The counters are members, so numbering runs on through nested collections.
            enumerate_elements(info.children, connection);
        } else if (info.type == HidElementInfo::kOutput) {
            add_led(info);
        } else if (info.type >= HidElementInfo::kFirstInput && info.type <= HidElementInfo::kLastInput) {
            add_input(info, connection);
        }
    }
}

void HidElements::add_input(const HidElementInfo& info, HidConnection& connection) {
    const InputKind* kind = input_kind(*info.usage);
    if (!kind) return;
    int& count = counts_.*kind->count;
    const bool has_range = kind == &kAxisKind;
    // Only an axis needs a range. The limits are optionals here, so a limit of 0 still counts as
    // stated.
    if (count == kUnused || !info.cookie || (has_range && !(info.min && info.max))) return;
    // The number is given out after the queue has accepted the element, so a refusal leaves no
    // gap.
    if (!connection.add_element(*info.cookie)) return;

    EM_log(LOG_FINE, "adding %s %d", kind->name, count);
    inputs_[*info.cookie] = {
        .cookie = *info.cookie,
        .type = device_type_ == MZ_HID_DEV_JOYSTICK ? kind->on_joystick : kind->elsewhere,
        .num = count++,
        .usage = *info.usage,
        .min_value = has_range ? *info.min : 0,
        .max_value = has_range ? *info.max : 0};
}

// LEDs are written and never read, so they do not go on the queue.
void HidElements::add_led(const HidElementInfo& info) {
    if (info.usage->page != kLedPage || info.usage->usage > kLastLed) return;
    if (!info.cookie || !info.min || !info.max) return;
    // The size of the list before the push, which keeps an LED's number equal to the index that
    // `led` uses.
    const int number = count(MZ_HID_LED);
    EM_log(LOG_FINE, "adding led %d", number);
    leds_.push_back({*info.cookie, MZ_HID_LED, number, *info.usage, *info.min, *info.max});
}

void HidElements::add_inputs_to(HidConnection& connection) const {
    for (const auto& [cookie, element] : inputs_) connection.add_element(cookie);
}

// An axis makes a different message on a joystick than on a mouse, so the same counter answers to
// one type or the other, depending on the device.
int HidElements::count(int message_type) const {
    switch (message_type) {
    case MZ_HID_JOYSTICK_AXIS: return device_type_ == MZ_HID_DEV_JOYSTICK ? counts_.axes : 0;
    case MZ_HID_BUTTON_DOWN:
    case MZ_HID_BUTTON_UP: return counts_.buttons;
    case MZ_HID_JOYSTICK_HAT: return counts_.hats;
    case MZ_HID_MOUSE_MOTION: return device_type_ == MZ_HID_DEV_MOUSE ? counts_.axes : 0;
    case MZ_HID_MOUSE_WHEEL: return device_type_ == MZ_HID_DEV_MOUSE ? counts_.wheels : 0;
    case MZ_HID_LED: return static_cast<int>(leds_.size());
    default: return 0;
    }
}

const OSX_Hid_Device_Element* HidElements::led(int number) const {
    return number >= 0 && std::cmp_less(number, leds_.size()) ? &leds_[number] : nullptr;
}

std::optional<HidMsg> HidElements::message_for(HidConnection::Event event) const {
    const auto found = inputs_.find(event.cookie);
    if (found == inputs_.end()) return std::nullopt;
    const OSX_Hid_Device_Element& element = found->second;

    HidMsg message{.type = element.type, .which = element.num};
    // One axis reports at a time: 5 from a vertical axis gives idata {0, 5}. The message's number
    // is 0 whichever element moved.
    const auto set_delta = [&](bool horizontal) {
        message.which = 0;
        message.idata[horizontal ? 0 : 1] = event.value;
    };
    switch (element.type) {
    case MZ_HID_JOYSTICK_AXIS: message.fdata[0] = axis_position(element, event.value); break;
    case MZ_HID_JOYSTICK_HAT: message.idata[0] = event.value; break;
    case MZ_HID_BUTTON_DOWN:
        message.idata[0] = event.value;
        // Buttons are stored with the type for down, so the value 0 is what marks a release.
        if (event.value == 0) message.type = MZ_HID_BUTTON_UP;
        if (device_type_ == MZ_HID_DEV_KEYBOARD) {
            // A key is known by its usage code and not by its element number. Usage 4 gives
            // `which` 4, idata[1] 4 and idata[2] 65, the letter A.
            message.which = message.idata[1] = element.usage.usage;
            message.idata[2] = Hid_hwkey_to_ascii(element.usage.usage);
        }
        break;
    case MZ_HID_MOUSE_MOTION:
        set_delta(element.usage.usage == kX);
        add_cursor(message);
        break;
    // A mouse's second wheel is the horizontal one.
    case MZ_HID_MOUSE_WHEEL: set_delta(element.num == 1); break;
    default: break;
    }
    return message;
}

}  // namespace murvo
