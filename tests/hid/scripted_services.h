// Device services whose devices a test plugs in, plays and pulls out.
#pragma once

#include <atomic>
#include <map>
#include <set>

#include "platform/hid/hid_services.h"

namespace murvo::test {

/// The cookies of the elements below are 100 times the usage page plus the usage.
inline HidElementInfo input(int page, int usage, int min = 0, int max = 255) {
    return {HidElementInfo::kFirstInput, HidUsage{page, usage}, 100 * page + usage, min, max};
}
inline HidElementInfo led(int usage) {
    return {HidElementInfo::kOutput, HidUsage{8, usage}, 800 + usage, 0, 1};
}
inline HidElementInfo collection(std::vector<HidElementInfo> children) {
    return {.type = HidElementInfo::kCollection, .usage = HidUsage{1, 1}, .children = std::move(children)};
}
inline constexpr int kX = 148, kY = 149, kZ = 150, kWheel = 156, kHat = 157, kButton1 = 901, kButton2 = 902;
inline constexpr int kKeyA = 704, kKeyF1 = 758;

struct ScriptedDevice {
    std::optional<HidUsage> usage;
    HidProperties properties;
};

inline ScriptedDevice device(HidUsage usage, const std::string& name, std::vector<HidElementInfo> elements) {
    return {usage, {{.location_id = 1, .product = name}, std::move(elements)}};
}
inline ScriptedDevice joystick(const std::string& name = "Stick") {
    return device({1, 4}, name,
                  {collection({input(1, 48), input(1, 49, -100, 100)}), input(9, 1), input(9, 2),
                   input(1, 57), input(1, 56)});
}
inline ScriptedDevice mouse(const std::string& name = "Rodent") {
    return device({1, 2}, name, {input(1, 48), input(1, 49), input(1, 56), input(9, 1), input(1, 57)});
}
inline ScriptedDevice keyboard() {
    return device({1, 6}, "Keys",
                  {input(7, 1), input(7, 4), input(7, 58), input(1, 48), led(1), led(2), led(78)});
}

/// The engine's services for as long as it lives.
class ScriptedServices : public HidServices {
public:
    ScriptedServices() { set_hid_services(this); }
    ~ScriptedServices() override { set_hid_services(nullptr); }

    HidServiceId plug_in(const ScriptedDevice& device);
    void pull_out(HidServiceId id);
    /// Waits until the engine listens to the device. False when it never does.
    bool wait_until_started(HidServiceId id);
    bool started(HidServiceId id);
    /// Changes an element, and so queues an event if the engine has asked for those.
    void move(HidServiceId id, int cookie, int value);
    std::map<int, int> outputs(HidServiceId id);

    /// Makes the call of this name fail from now on; "" mends it.
    void fail(const std::string& call);
    void set_cursor(ScreenPoint point);
    /// A sensor that answers one method, given a record of one size, with these first bytes.
    struct Sensor {
        std::string service;
        int method;
        size_t record_size;
        std::vector<uint8_t> bytes;
    };
    void set_sensor(int system_version, const Sensor& sensor);

    std::atomic<int> open_connections = 0;
    std::atomic<int> sensor_calls = 0;

private:
    struct State : ScriptedDevice {
        bool started = false;
        std::set<int> queued_cookies{};
        std::deque<HidConnection::Event> events{};
        std::map<int, int> outputs{};
    };
    class Device;
    class OpenSensor;

    bool available() override { return works("available"); }
    std::optional<std::vector<HidServiceId>> watch(HidRunLoop& loop) override;
    void unwatch() override;
    std::optional<HidUsage> primary_usage(HidServiceId id) override;
    std::optional<HidProperties> properties(HidServiceId id) override;
    bool load_driver(HidServiceId) override { return works("load_driver"); }
    std::unique_ptr<HidConnection> open(HidServiceId id, int queue_depth) override;
    std::optional<ScreenPoint> cursor() override;
    std::optional<DisplayBounds> display_at(ScreenPoint point) override;
    std::optional<int> system_version() override;
    std::unique_ptr<SensorConnection> open_sensor(const std::string& service) override;

    bool works(const std::string& call);
    void post(HidRunLoop::Notice notice);

    std::recursive_mutex mutex_;
    HidRunLoop* loop_ = nullptr;
    std::map<HidServiceId, State> devices_;
    std::set<HidServiceId> present_;
    std::string failing_;
    ScreenPoint cursor_;
    std::optional<int> system_version_;
    Sensor sensor_{};
};

}  // namespace murvo::test
