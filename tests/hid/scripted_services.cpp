/*
 * Stands in for the platform's device services, with state that a test changes from one side and
 * the engine reads from the other. A change is stored under one lock and then posted to the run
 * loop as a notice, upon which the engine can come back for the details, such as the queued event.
 * Calls that can be made to fail ask first whether their name is the failing one.
 */
#include "hid/scripted_services.h"

#include <algorithm>

#include "support/wait.h"

namespace murvo::test {

// Refers to its device's state inside the map. That stays valid while other devices are plugged
// in, since a std::map does not move its elements, and unplugging leaves the entry in place.
class ScriptedServices::Device : public HidConnection {
public:
    Device(ScriptedServices& services, State& state) : services_(services), state_(state) {
        ++services_.open_connections;
    }
    ~Device() override {
        std::scoped_lock lock(services_.mutex_);
        // A closed device ignores movements until it is opened, given its elements and started
        // again. The outputs are kept, so a test can still look at them.
        state_.started = false;
        state_.queued_cookies.clear();
        --services_.open_connections;
    }

    bool add_element(int cookie) override {
        return attempt("add_element", [&] { state_.queued_cookies.insert(cookie); });
    }
    bool start() override {
        return attempt("start", [&] { state_.started = true; });
    }
    bool stop() override {
        return attempt("stop", [&] { state_.started = false; });
    }
    bool set_element(int cookie, int value) override {
        return attempt("set_element", [&] { state_.outputs[cookie] = value; });
    }
    Read next_event(Event& event) override {
        std::scoped_lock lock(services_.mutex_);
        // The failure is checked before the queue, so a failed call takes no event away.
        if (!services_.works("next_event")) return Read::kFailed;
        if (state_.events.empty()) return Read::kEmpty;
        event = state_.events.front();
        state_.events.pop_front();
        return Read::kEvent;
    }

private:
    // The check and the effect share one lock, and a failing call changes nothing. With "stop"
    // failing, for example, the device stays started until its connection is destroyed.
    bool attempt(const char* call, auto effect) {
        std::scoped_lock lock(services_.mutex_);
        if (!services_.works(call)) return false;
        effect();
        return true;
    }

    ScriptedServices& services_;
    State& state_;
};

class ScriptedServices::OpenSensor : public SensorConnection {
public:
    explicit OpenSensor(ScriptedServices& services) : services_(services) { ++services_.open_connections; }
    ~OpenSensor() override { --services_.open_connections; }

    bool call(int method, std::span<uint8_t> record) override {
        std::scoped_lock lock(services_.mutex_);
        // Calls are counted before they are judged, so failed ones count too.
        ++services_.sensor_calls;
        const Sensor& sensor = services_.sensor_;
        if (!services_.works("call") || method != sensor.method || record.size() != sensor.record_size)
            return false;
        // Only the given bytes are written and the rest of the record stays as the caller left it.
        // There must not be more bytes than the record holds.
        std::ranges::copy(sensor.bytes, record.begin());
        return true;
    }

private:
    ScriptedServices& services_;
};

HidServiceId ScriptedServices::plug_in(const ScriptedDevice& device) {
    std::scoped_lock lock(mutex_);
    // Entries are never erased, so the size plus one is always a new id, starting at 1. A device
    // that is plugged in again gets another id.
    const HidServiceId id = devices_.size() + 1;
    devices_[id] = {device};
    present_.insert(id);
    // The device is stored before the notice goes out, so whoever acts on the notice can look it
    // up.
    post({HidRunLoop::Notice::kArrived, id});
    return id;
}

void ScriptedServices::pull_out(HidServiceId id) {
    std::scoped_lock lock(mutex_);
    // Only the presence ends. The state remains, because the engine may still hold a connection or
    // ask for this id, and at() would throw for an unknown one.
    present_.erase(id);
    post({HidRunLoop::Notice::kRemoved, id});
}

bool ScriptedServices::wait_until_started(HidServiceId id) {
    return wait_until([&] { return started(id); });
}

bool ScriptedServices::started(HidServiceId id) {
    std::scoped_lock lock(mutex_);
    return devices_.at(id).started;
}

void ScriptedServices::move(HidServiceId id, int cookie, int value) {
    std::scoped_lock lock(mutex_);
    State& state = devices_.at(id);
    // Movements are dropped, not saved up, unless the device is started and this element was added
    // to its queue.
    if (!state.started || !state.queued_cookies.contains(cookie)) return;
    state.events.push_back({cookie, value});
    post({HidRunLoop::Notice::kInput, id});
}

std::map<int, int> ScriptedServices::outputs(HidServiceId id) {
    std::scoped_lock lock(mutex_);
    return devices_.at(id).outputs;
}

void ScriptedServices::fail(const std::string& call) {
    std::scoped_lock lock(mutex_);
    // There is room for one name, so making another call fail mends the one before.
    failing_ = call;
}

void ScriptedServices::set_cursor(ScreenPoint point) {
    std::scoped_lock lock(mutex_);
    cursor_ = point;
}

void ScriptedServices::set_sensor(int system_version, const Sensor& sensor) {
    std::scoped_lock lock(mutex_);
    system_version_ = system_version;
    sensor_ = sensor;
}

std::optional<std::vector<HidServiceId>> ScriptedServices::watch(HidRunLoop& loop) {
    std::scoped_lock lock(mutex_);
    if (!works("watch")) return std::nullopt;
    // The loop is registered and the list taken under the same lock that plug_in holds, so a
    // device is either in the list or announced by a notice, and none falls between.
    loop_ = &loop;
    return std::vector(present_.begin(), present_.end());
}

void ScriptedServices::unwatch() {
    std::scoped_lock lock(mutex_);
    // Notices are posted with the lock held, so once this returns no post to the old loop is still
    // under way.
    loop_ = nullptr;
}

std::optional<HidUsage> ScriptedServices::primary_usage(HidServiceId id) {
    std::scoped_lock lock(mutex_);
    return devices_.at(id).usage;
}

std::optional<HidProperties> ScriptedServices::properties(HidServiceId id) {
    std::scoped_lock lock(mutex_);
    if (!works("properties")) return std::nullopt;
    return devices_.at(id).properties;
}

std::unique_ptr<HidConnection> ScriptedServices::open(HidServiceId id, int) {
    std::scoped_lock lock(mutex_);
    return works("open") ? std::make_unique<Device>(*this, devices_.at(id)) : nullptr;
}

std::optional<ScreenPoint> ScriptedServices::cursor() {
    std::scoped_lock lock(mutex_);
    return cursor_;
}

/// Two displays of 1001 by 501 pixels, the second to the left of the main one.
std::optional<DisplayBounds> ScriptedServices::display_at(ScreenPoint point) {
    // Only x is checked. For example, -501 lies on the left display, which begins at -1001, 1000
    // is the last column of the main one, and 5000 is on neither.
    if (point.x < -1001 || point.x > 1000) return std::nullopt;
    return DisplayBounds{point.x < 0 ? -1001.f : 0.f, 0, 1001, 501};
}

std::optional<int> ScriptedServices::system_version() {
    std::scoped_lock lock(mutex_);
    return system_version_;
}

std::unique_ptr<SensorConnection> ScriptedServices::open_sensor(const std::string& service) {
    std::scoped_lock lock(mutex_);
    // Any other service name finds nothing, so the engine has to ask for the one that the test has
    // set.
    return service == sensor_.service ? std::make_unique<OpenSensor>(*this) : nullptr;
}

bool ScriptedServices::works(const std::string& call) {
    // Callers often hold the lock already, which is why the mutex has to be recursive.
    std::scoped_lock lock(mutex_);
    return call != failing_;
}

void ScriptedServices::post(HidRunLoop::Notice notice) {
    // Without a watching loop the notice is dropped. Nothing is lost for devices, as the next
    // watch lists those present.
    if (loop_) loop_->post(notice);
}

}  // namespace murvo::test
