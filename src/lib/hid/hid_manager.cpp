/*
 * Connects script inputs to physical devices by way of a table of drivers, one for each device
 * type. An opened device owns a ring of messages and is listed in the matrix under its type and
 * number, so inputs that open the same device share one ring. The HID thread polls the back end,
 * whose messages reach the ring through `push_message`, and each HidIn reads from there. The open
 * functions and the probe call `init` themselves, and `cleanup` undoes it in an order that
 * matters: thread, devices, drivers.
 */
#include "lib/hid/hid_manager.h"

#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "lib/hid/tilt_sensor.h"
#include "lib/hid/wii_remote.h"

namespace murvo {
namespace {

constexpr const char* kNoName = " ";

/// A driver that works on one of the back end's lists.
template <HidDeviceType kList>
constexpr HidDriver list_driver(const char* driver_name, decltype(HidDriver::send) send = nullptr) {
    return {.init = Hid_init2,
            .quit = Hid_quit2,
            .count = [] { return Hid_count(kList); },
            .count_elements = [](int num, int type) { return Hid_count_elements(kList, num, type); },
            .open = [](int num) { return Hid_open(kList, num); },
            .close = [](int num) { return Hid_close(kList, num); },
            .send = send,
            .name = [](int num) { return Hid_name(kList, num); },
            .driver_name = driver_name};
}

// Both ends are excluded: the first stands for no device, and the last is the table's size, which
// `open` by name also uses for any type.
bool is_device_type(int type) {
    return type > MZ_HID_DEV_NONE && type < MZ_HID_DEV_COUNT;
}

bool check_device_type(int type) {
    if (!is_device_type(type))
        EM_log(LOG_WARNING, "HidInManager: open() failed -> invalid type '%d'...", type);
    return is_device_type(type);
}

// A driver that cannot count, such as the tablet's, has no devices.
int device_count(const HidDriver& driver) {
    return driver.count ? driver.count() : 0;
}

// Always false, so that a caller can log and fail in one return statement.
bool failed(const char* operation, const std::string& reason) {
    EM_log(LOG_WARNING, "PhyHidDevIn: %s() failed -> %s", operation, reason.c_str());
    return false;
}

bool invalid_type(const char* operation, int type) {
    return failed(operation, format("invalid device type %d", type));
}

bool invalid_number(const char* operation, const HidDriver& driver, int number) {
    return failed(operation, format("invalid %s number %d", driver.driver_name, number));
}

bool unsupported(const char* operation, const HidDriver& driver) {
    return failed(operation, format("%s does not support %s", driver.driver_name, operation));
}

}  // namespace

// Indexed by device type, so the entries must follow the order of that enumeration. A null
// function marks an operation that the driver does not support, and callers test for it first.
constexpr std::array<HidDriver, MZ_HID_DEV_COUNT> default_drivers = {{
    {},
    list_driver<MZ_HID_DEV_JOYSTICK>("joystick"),
    list_driver<MZ_HID_DEV_MOUSE>("mouse"),
    list_driver<MZ_HID_DEV_KEYBOARD>("keyboard", Keyboard_send),
    {.count = WiiRemote_count,
     .open = WiiRemote_open,
     .close = WiiRemote_close,
     .send = WiiRemote_send,
     .name = WiiRemote_name,
     .driver_name = "wii remote"},
    {.quit = TiltSensor_quit,
     .count = TiltSensor_count,
     .open = TiltSensor_open,
     .close = TiltSensor_close,
     .read = TiltSensor_read,
     .name = TiltSensor_name,
     .driver_name = "tilt sensor"},
    {.driver_name = "tablet"},
}};

PhyHidDevIn::~PhyHidDevIn() {
    // Without the test, a device that never opened would log an invalid type here.
    if (device_type_ != MZ_HID_DEV_NONE) close();
}

// The type and number are stored last, so after a failed open the object still counts as closed
// and its destructor does nothing.
bool PhyHidDevIn::open(int type, int number) {
    if (device_type_ != MZ_HID_DEV_NONE) return failed("open", "already open!");
    if (!is_device_type(type)) return invalid_type("open", type);
    const HidDriver& wanted = default_drivers[type];
    if (!wanted.open) return unsupported("open", wanted);
    if (wanted.open(number) != kHidSuccess) return invalid_number("open", wanted, number);

    ring_ = make_device_ring<HidMsg>();
    if (!ring_) {
        EM_log(LOG_WARNING, "PhyHidDevIn: open operation failed: cannot initialize buffer");
        // The driver has already opened the device, and with no type stored the destructor would
        // not close it.
        wanted.close(number);
        return false;
    }
    device_type_ = type;
    device_num_ = number;
    return true;
}

bool PhyHidDevIn::close() {
    ring_.reset();
    if (!is_device_type(device_type_)) return invalid_type("close", device_type_);
    if (!driver().close) return unsupported("close", driver());
    if (driver().close(device_num_) != kHidSuccess) return invalid_number("close", driver(), device_num_);
    device_type_ = MZ_HID_DEV_NONE;
    device_num_ = 0;
    return true;
}

bool PhyHidDevIn::read(int message_type, int which, HidMsg& message) const {
    if (!driver().read) return unsupported("read", driver());
    if (driver().read(device_num_, message_type, which, message) == kHidSuccess) return true;
    EM_log(LOG_WARNING, "PhyHidDevIn: read() failed for %s %i, element type %i, element number %i",
           driver().driver_name, device_num_, message_type, which);
    return false;
}

bool PhyHidDevIn::send(const HidMsg& message) const {
    if (!driver().send) return unsupported("send", driver());
    if (driver().send(device_num_, message) == kHidSuccess) return true;
    EM_log(LOG_WARNING, "PhyHidDevIn: send() failed for %s %i", driver().driver_name, device_num_);
    return false;
}

std::string PhyHidDevIn::name() const {
    if (device_type_ == MZ_HID_DEV_NONE) return kNoName;
    if (!driver().name) return driver().driver_name;
    if (const char* name = driver().name(device_num_)) return name;
    // Called for its log entry alone. The caller gets the blank name.
    invalid_number("name", driver(), device_num_);
    return kNoName;
}

bool HidIn::open(int type, int number) {
    return attach(HidInManager::open(type, number));
}

bool HidIn::open(const std::string& name, int type) {
    return attach(HidInManager::open(type, name));
}

// Leaves the old ring before joining a new one, so an input follows one device at a time. A null
// device, from a failed open, leaves the input closed.
bool HidIn::attach(const std::shared_ptr<PhyHidDevIn>& device) {
    close();
    if (device) join(device->ring());
    device_ = device;
    return good();
}

bool HidIn::close() {
    device_.reset();
    return RingReader::close();
}

bool HidIn::read(int message_type, int which, HidMsg& message) const {
    // The input does not own the device, the matrix does. The lock keeps it alive for this call,
    // and once `cleanup` has dropped it the result is false.
    const auto device = device_.lock();
    return device && device->read(message_type, which, message);
}

bool HidIn::send(const HidMsg& message) const {
    const auto device = device_.lock();
    return device && device->send(message);
}

int HidIn::num() const {
    const auto device = device_.lock();
    return device ? device->number() : -1;
}

std::string HidIn::name() const {
    const auto device = device_.lock();
    return device ? device->name() : kNoName;
}

// Cheap to repeat, as the flag ends later calls at once. The exit handler is registered through a
// static, so it is added once even if HID is shut down and started again.
void HidInManager::init() {
    if (has_init) return;
    EM_log(LOG_INFO, "initializing HID...");
    const LogIndent indent;
    // The threads must end before the statics that they use do.
    [[maybe_unused]] static const int registered = std::atexit(cleanup);
    for (const HidDriver& driver : default_drivers) {
        if (driver.init) driver.init();
    }
    // Comes after the drivers' init functions, so those run before there is a thread that polls.
    the_thread.start(cb_hid_input);
    has_init = true;
}

void HidInManager::cleanup() {
    EM_log(LOG_INFO, "shutting down HID...");
    if (!has_init) return;
    // The thread must be gone before the matrix is cleared, as its messages look devices up there.
    // Clearing closes devices through their drivers, so the drivers quit last.
    the_thread.wait();
    the_matrix.clear();
    for (const HidDriver& driver : default_drivers) {
        if (driver.quit) driver.quit();
    }
    has_init = false;
}

void HidInManager::cb_hid_input(std::stop_token stop) {
    Hid_init();
    // The callback runs in the thread that asks for the stop, while this one may be inside
    // `Hid_poll`. It is set up after `Hid_init`, so it cannot quit what has not begun. If the stop
    // has already been requested, it runs at once and the loop is skipped.
    const std::stop_callback wake(stop, Hid_quit);
    while (!stop.stop_requested()) Hid_poll();
    EM_log(LOG_INFO, "HID thread exiting...");
}

// Returns a shared pointer, so the device outlasts the lock for as long as the caller uses it.
std::shared_ptr<PhyHidDevIn> HidInManager::find(int type, int number) {
    std::scoped_lock lock(the_matrix_mutex);
    const auto entry = the_matrix.find({type, number});
    return entry == the_matrix.end() ? nullptr : entry->second;
}

std::shared_ptr<PhyHidDevIn> HidInManager::open(int type, int number) {
    init();
    if (!check_device_type(type)) return nullptr;
    // A second open of the same device shares it and does not reach the driver.
    if (auto device = find(type, number)) return device;

    auto device = std::make_shared<PhyHidDevIn>();
    // A negative number is refused before the driver sees it.
    if (number < 0 || !device->open(type, number)) {
        EM_error2(0, "HidIn: couldn't open %s %d...", default_drivers[type].driver_name, number);
        return nullptr;
    }
    // The lock is not held while the driver opens, so messages for other devices keep flowing.
    // Until the entry is made, messages for this device find nothing and are dropped.
    std::scoped_lock lock(the_matrix_mutex);
    return the_matrix[{type, number}] = device;
}

// Goes through the types in table order and through each type's numbers upwards, and the first
// equal name wins. Of two devices with the same name, the second can be opened only by number.
std::shared_ptr<PhyHidDevIn> HidInManager::open(int type, const std::string& name) {
    init();
    const bool any_type = type == MZ_HID_DEV_COUNT;
    if (!any_type && !check_device_type(type)) return nullptr;
    for (int searched = MZ_HID_DEV_JOYSTICK; searched < MZ_HID_DEV_COUNT; ++searched) {
        if (!any_type && searched != type) continue;
        const HidDriver& driver = default_drivers[searched];
        for (int number = 0, count = device_count(driver); number < count; ++number) {
            // A driver without a name function is matched by its own name. A null name matches
            // nothing.
            const char* found = driver.name ? driver.name(number) : driver.driver_name;
            if (found && found == name) return open(searched, number);
        }
    }
    EM_log(LOG_WARNING, "HidInManager: open() failed -> no device named '%s'...", name.c_str());
    return nullptr;
}

void HidInManager::push_message(const HidMsg& message) {
    // A message for a device that nobody has opened is dropped. The ring needs no test, as only
    // devices that opened successfully are listed.
    if (const auto device = find(message.device_type, message.device_num)) device->ring()->put(message);
}

void HidInManager::probeHidIn() {
    // Remembered so that the probe shuts HID down only if it started it. Otherwise it would take
    // the devices away from inputs that are in use.
    const bool was_running = has_init;
    init();
    for (const HidDriver& driver : default_drivers) {
        const int count = device_count(driver);
        // Also passes over the entries without a count function, whose other fields may be null.
        if (count == 0) continue;
        EM_error2b(0, "------( murvo -- %i %s device%s )------", count, driver.driver_name,
                   count > 1 ? "s" : "");
        for (int number = 0; number < count; ++number) {
            const char* name = driver.name ? driver.name(number) : nullptr;
            EM_error2b(0, "    [%i] : \"%s\"", number, name ? name : "(no name)");
        }
        EM_error2b(0, "%s", "");
    }
    if (!was_running) cleanup();
}

}  // namespace murvo
