/*
 * Declares the HID classes to the type system and copies messages between HidMsg and the member
 * slots of a script's object. One table of members drives both the declaration and the copy, and
 * the offsets that link the two are stored while the message class is declared, so no message can
 * be copied before that. Incoming messages fill every row that has a fill function, while outgoing
 * ones are read back from the first five rows alone. The remaining functions are thin bindings
 * that pass script calls to HidIn, HidOut and the tilt sensor.
 */
#include "lib/hid/hid_classes.h"

#include "base/murvo_errmsg.h"
#include "base/numeric.h"
#include "lib/device_rows.h"
#include "lib/hid/hid_manager.h"
#include "lib/hid/hid_out.h"
#include "lib/hid/tilt_sensor.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

constexpr double kMicrosecondsPerSecond = 1'000'000;

// The field is a template argument, so each use is a plain function whose address fits in
// `Member::fill`.
template <auto field>
void copy_field(const HidMsg& message, Slot& member) {
    store(&member, message.*field);
}
template <size_t n>
void copy_int(const HidMsg& message, Slot& member) {
    store(&member, message.idata[n]);
}
template <size_t n>
void copy_float(const HidMsg& message, Slot& member) {
    store(&member, message.fdata[n]);
}

/// A member of a script's message. Most are other names for the same few numbers.
struct Member {
    const char* declaration;
    // Null for a member that is declared but that `to_script` leaves alone, such as `time when`.
    void (*fill)(const HidMsg& message, Slot& member);
};

// The first five rows must stay in the order of `MemberIndex`, which reads them back by place.
// Rows may share a source: a hat value of 3 in idata[0] appears in `idata`, `deltaX`, `x`,
// `axis_position` and `hatPosition` alike.
constexpr std::array kMembers = std::to_array<Member>({
    {"int deviceType", copy_field<&HidMsg::device_type>},
    {"int deviceNum", copy_field<&HidMsg::device_num>},
    {"int type", copy_field<&HidMsg::type>},
    {"int which", copy_field<&HidMsg::which>},
    {"int idata", copy_int<0>},
    {"float fdata", copy_float<0>},
    {"time when", nullptr},
    {"int deltaX", copy_int<0>},
    {"int deltaY", copy_int<1>},
    {"int cursorX", copy_int<2>},
    {"int cursorY", copy_int<3>},
    {"float scaledCursorX", copy_float<0>},
    {"float scaledCursorY", copy_float<1>},
    {"int x", copy_int<0>},
    {"int y", copy_int<1>},
    {"int z", copy_int<2>},
    {"int axis_position", copy_int<0>},
    {"float axisPosition", copy_float<0>},
    {"int hatPosition", copy_int<0>},
    {"int ascii", copy_int<2>},
    {"int key", copy_int<1>},
    {"float scaled_axis_position", copy_float<0>},
});
/// The places in that table of the members that are read back.
enum MemberIndex { kDeviceType, kDeviceNum, kType, kWhich, kIdata };

// Entry n belongs to row n of the table. `declare_message` has it filled in.
std::array<uint32_t, kMembers.size()> HidMsg_offsets;

// Reads the slot as an int without a check, so the index must name an int row, as all five do.
int int_member(Murvo_Object& object, MemberIndex index) {
    return load<int>(&object.member(HidMsg_offsets[index]));
}

void to_script(const HidMsg& message, Murvo_Object& object) {
    for (size_t n = 0; n < kMembers.size(); ++n) {
        if (kMembers[n].fill) kMembers[n].fill(message, object.member(HidMsg_offsets[n]));
    }
}

// Tests the type held in the script's object, so a script that changes `type` changes the answer
// too.
template <HidMessageType type>
bool HidMsg_is(Murvo_Object& object) {
    return int_member(object, kType) == type;
}

// Most tests are declared under two spellings that share one function. The loop must run over the
// whole table, or `to_script` would use an offset that was never set.
bool declare_message(Murvo_Env& env) {
    auto binding = declare_class(env, "HidMsg");
    for (size_t n = 0; n < kMembers.size(); ++n) binding.member(kMembers[n].declaration, HidMsg_offsets[n]);
    return binding.method<HidMsg_is<MZ_HID_JOYSTICK_AXIS>>("int is_axis_motion()")
        .method<HidMsg_is<MZ_HID_JOYSTICK_AXIS>>("int isAxisMotion()")
        .method<HidMsg_is<MZ_HID_BUTTON_DOWN>>("int is_button_down()")
        .method<HidMsg_is<MZ_HID_BUTTON_DOWN>>("int isButtonDown()")
        .method<HidMsg_is<MZ_HID_BUTTON_UP>>("int is_button_up()")
        .method<HidMsg_is<MZ_HID_BUTTON_UP>>("int isButtonUp()")
        .method<HidMsg_is<MZ_HID_MOUSE_MOTION>>("int is_mouse_motion()")
        .method<HidMsg_is<MZ_HID_MOUSE_MOTION>>("int isMouseMotion()")
        .method<HidMsg_is<MZ_HID_JOYSTICK_HAT>>("int is_hat_motion()")
        .method<HidMsg_is<MZ_HID_JOYSTICK_HAT>>("int isHatMotion()")
        .method<HidMsg_is<MZ_HID_MOUSE_WHEEL>>("int isWheelMotion()")
        .end();
}

template <HidDeviceType type>
bool HidIn_open(HidIn& in, int number) {
    return in.open(type, number);
}

// The copy comes after a message has been taken, so on false the script's object keeps its old
// values.
bool HidIn_recv(HidIn& in, Murvo_Object& object) {
    HidMsg message;
    if (!in.recv(message)) return false;
    to_script(message, object);
    return true;
}

// Asks the driver for a value directly instead of taking a message from the queue. A driver
// without a read function gives false, and in the driver table only the tilt sensor has one.
bool HidIn_read(HidIn& in, int type, int which, Murvo_Object& object) {
    HidMsg message;
    if (!in.read(type, which, message)) return false;
    to_script(message, object);
    return true;
}

// Only the first integer of the data is taken from the object. The message goes to the device that
// this input has open, whatever `deviceType` the object holds.
bool HidIn_send(HidIn& in, Murvo_Object& object) {
    return in.send({.device_type = int_member(object, kDeviceType),
                    .device_num = int_member(object, kDeviceNum),
                    .type = int_member(object, kType),
                    .which = int_member(object, kWhich),
                    .idata = {int_member(object, kIdata)}});
}

/// Zeros on a computer without the sensor, which is then not asked again.
Ref<Murvo_Array4> HidIn_read_tilt_sensor() {
    // Both live on between calls: the sensor stays open, and `present` turns false for good once
    // an open has failed. Reading without a device then returns false and does not touch the
    // message.
    static HidIn sensor;
    static bool present = true;
    if (present && !sensor.good()) present = sensor.open(MZ_HID_DEV_TILTSENSOR, 0);
    HidMsg message;
    sensor.read(MZ_HID_ACCELEROMETER, 0, message);

    Ref<Murvo_Array4> xyz = make_array<Murvo_Array4>(3, t_int);
    for (int n = 0; n < xyz->size(); ++n) store(xyz->addr(n), message.idata[n]);
    return xyz;
}

/// The sample rate of the caller's machine.
std::optional<double> rate_of(Caller caller, const char* verb) {
    if (caller.shred.vm_ref) return caller.shred.vm_ref->srate();
    print_err("[murvo](via HID): can't %s tiltPollRate on NULL shred/VM...\n", verb);
    return std::nullopt;
}

// Turns the poll interval from microseconds into samples: 10000 at 44100 samples a second gives
// 441. Without a VM the rate counts as 0, and so does the result.
double HidIn_cget_tiltPollRate(Caller caller) {
    return TiltSensor_getPollRate() * rate_of(caller, "get").value_or(0) / kMicrosecondsPerSecond;
}

// The inverse: 441 samples at 44100 a second become 10000 microseconds. A negative duration
// becomes 0. Without a VM the interval is left unchanged.
double HidIn_ctrl_tiltPollRate(Caller caller, double samples) {
    const std::optional<double> rate = rate_of(caller, "set");
    if (!rate) return 0;
    TiltSensor_setPollRate(std::max(0, saturate(samples / *rate * kMicrosecondsPerSecond)));
    // Read back, so the script sees the interval that is in force after the conversion to whole
    // microseconds.
    return HidIn_cget_tiltPollRate(caller);
}

// Opening by name passes MZ_HID_DEV_COUNT, which the manager takes to mean any type. `can_wait`
// answers yes while the queue is empty, so a script drains the queue before it waits again.
bool declare_input(Murvo_Env& env) {
    return declare_class<HidIn>(env, "Hid", "Event")
        .method("int open(int type, int num)",
                [](HidIn& in, int type, int num) { return in.open(type, num); })
        .method("int open(string name)",
                [](HidIn& in, const std::string& name) { return in.open(name, MZ_HID_DEV_COUNT); })
        .method<HidIn_open<MZ_HID_DEV_JOYSTICK>>("int openJoystick(int num)")
        .method<HidIn_open<MZ_HID_DEV_MOUSE>>("int openMouse(int num)")
        .method<HidIn_open<MZ_HID_DEV_KEYBOARD>>("int openKeyboard(int num)")
        .method("int openTiltSensor()", [](HidIn& in) { return in.open(MZ_HID_DEV_TILTSENSOR, 0); })
        .with(device_rows<HidIn>)
        .method<HidIn_recv>("int recv(HidMsg msg)")
        .method<HidIn_read>("int read(int type, int which, HidMsg msg)")
        .method<HidIn_send>("int send(HidMsg msg)")
        .method("int can_wait()", [](HidIn& in) { return in.empty(); })
        .function<HidIn_read_tilt_sensor>("int[] readTiltSensor()")
        .function<HidIn_ctrl_tiltPollRate>("dur globalTiltPollRate(dur d)")
        .function<HidIn_cget_tiltPollRate>("dur globalTiltPollRate()")
        .function("int startCursorTrack()", [] { return Mouse_start_cursor_track() == kHidSuccess; })
        .function("int stopCursorTrack()", [] { return Mouse_stop_cursor_track() == kHidSuccess; })
        .constant("JOYSTICK", MZ_HID_DEV_JOYSTICK)
        .constant("KEYBOARD", MZ_HID_DEV_KEYBOARD)
        .constant("MOUSE", MZ_HID_DEV_MOUSE)
        .constant("WII_REMOTE", MZ_HID_DEV_WIIREMOTE)
        .constant("TILT_SENSOR", MZ_HID_DEV_TILTSENSOR)
        .constant("TABLET", MZ_HID_DEV_TABLET)
        .constant("AXIS_MOTION", MZ_HID_JOYSTICK_AXIS)
        .constant("BUTTON_DOWN", MZ_HID_BUTTON_DOWN)
        .constant("BUTTON_UP", MZ_HID_BUTTON_UP)
        .constant("JOYSTICK_HAT", MZ_HID_JOYSTICK_HAT)
        .constant("JOYSTICK_BALL", MZ_HID_JOYSTICK_BALL)
        .constant("MOUSE_MOTION", MZ_HID_MOUSE_MOTION)
        .constant("MOUSE_WHEEL", MZ_HID_MOUSE_WHEEL)
        .constant("DEVICE_CONNECTED", MZ_HID_DEVICE_CONNECTED)
        .constant("DEVICE_DISCONNECTED", MZ_HID_DEVICE_DISCONNECTED)
        .constant("ACCELEROMETER", MZ_HID_ACCELEROMETER)
        .constant("LED", MZ_HID_LED)
        .constant("FORCE_FEEDBACK", MZ_HID_FORCE_FEEDBACK)
        .end();
}

}  // namespace

bool init_class_HID(Murvo_Env& env) {
    // HidMsg comes first because the signatures of Hid's methods name it. A failing step keeps the
    // later ones from running.
    return declare_message(env) && type_engine_register_deprecate(env, "HidIn", "Hid") && declare_input(env);
}

bool init_class_HidOut(Murvo_Env& env) {
    return declare_class<HidOut>(env, "HidOut")
        .method<&HidOut::open>("int open(int num)")
        .with(device_rows<HidOut>)
        .method("int send(HidMsg msg)", [](HidOut& out, Murvo_Object&) { return out.send({}); })
        .end();
}

}  // namespace murvo
