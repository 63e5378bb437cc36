// The system's services for human-interface devices and the built-in motion sensor, as plain data.
//
// This stands in for the device registry, run loop and display calls of macOS. `HidServices` as it is has no
// devices; a back end that has some overrides it and is plugged in with `set_hid_services`.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace murvo {

/// Names a device while it stays plugged in. One that comes back has a new id.
using HidServiceId = uint32_t;

/// What a device or one of its controls is for, by the numbers of the USB usage tables.
struct HidUsage {
    int page = 0;
    int usage = 0;
    bool operator==(const HidUsage&) const = default;
};

/// A control of a device, or a collection of controls. A device may leave any field out.
struct HidElementInfo {
    enum Type { kFirstInput = 1, kLastInput = 4, kOutput = 129, kCollection = 513 };

    std::optional<int> type{};
    std::optional<HidUsage> usage{};
    /// Stands for the element in events.
    std::optional<int> cookie{};
    std::optional<int> min{};
    std::optional<int> max{};
    std::vector<HidElementInfo> children{};
};

/// What a device is recognised by when it comes back.
struct HidIdentity {
    std::optional<long> location_id{};
    std::optional<long> vendor_id{};
    std::optional<long> product_id{};
    std::optional<std::string> manufacturer{};
    std::optional<std::string> product{};
    bool operator==(const HidIdentity&) const = default;
};

struct HidProperties {
    HidIdentity identity{};
    std::optional<std::vector<HidElementInfo>> elements{};
};

/// Brings news from any thread to the one thread that serves the devices.
class HidRunLoop {
public:
    struct Notice {
        enum Kind { kArrived, kRemoved, kInput, kWoken, kStopped } kind;
        HidServiceId service = 0;
    };

    void post(Notice notice);
    void wake() { post({Notice::kWoken}); }
    void stop() { post({Notice::kStopped}); }

    /// Waits for the next notice. Nothing when that is a stop, or when the deadline has passed.
    std::optional<Notice> next(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Notice> notices_;
};

/// An open device and its queue of input events. Destroying it closes the device.
class HidConnection {
public:
    struct Event {
        int cookie = 0;
        int value = 0;
    };
    enum class Read { kEvent, kEmpty, kFailed };

    virtual ~HidConnection() = default;

    /// Has the queue take the changes of an element.
    virtual bool add_element(int cookie) = 0;
    /// While the queue is started, each event posts an input notice.
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual Read next_event(Event& event) = 0;
    /// Drives an output. Unlike the rest, it is called from any thread.
    virtual bool set_element(int cookie, int value) = 0;
};

/// An open sensor service. Destroying it closes the service.
class SensorConnection {
public:
    virtual ~SensorConnection() = default;
    /// Calls a numbered method, with the record as both its input and its output.
    virtual bool call(int method, std::span<uint8_t> record) = 0;
};

/// In pixels from the top left corner of the main display.
struct ScreenPoint {
    int x = 0, y = 0;
};

struct DisplayBounds {
    float left = 0, top = 0, width = 0, height = 0;
};

/// Every call can fail, and then gives false, null or nothing.
class HidServices {
public:
    virtual ~HidServices() = default;

    /// Whether the system knows of such devices at all.
    virtual bool available() { return true; }
    /// Gives the devices that are present, and posts all later news to the loop until `unwatch`.
    virtual std::optional<std::vector<HidServiceId>> watch(HidRunLoop&) {
        return std::vector<HidServiceId>();
    }
    virtual void unwatch() {}

    virtual std::optional<HidUsage> primary_usage(HidServiceId) { return std::nullopt; }
    virtual std::optional<HidProperties> properties(HidServiceId) { return std::nullopt; }
    /// Loads the device's driver, which `open` needs.
    virtual bool load_driver(HidServiceId) { return false; }
    virtual std::unique_ptr<HidConnection> open(HidServiceId, int /*queue_depth*/) { return nullptr; }

    virtual std::optional<ScreenPoint> cursor() { return std::nullopt; }
    virtual std::optional<DisplayBounds> display_at(ScreenPoint) { return std::nullopt; }

    /// As hexadecimal digits: 0x1045 is 10.4.5.
    virtual std::optional<int> system_version() { return std::nullopt; }
    virtual std::unique_ptr<SensorConnection> open_sensor(const std::string& /*service_class*/) {
        return nullptr;
    }
};

HidServices& hid_services();
/// Plugs in a back end, which must outlive its use, or with null the one without devices. Not while any
/// device is in use.
void set_hid_services(HidServices* services);

}  // namespace murvo
