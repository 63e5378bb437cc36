/*
 * Probes for a motion sensor once, then polls it on a separate thread for as long as it is held
 * open. Counting and opening both trigger the probe, which keeps the first of three models that
 * answers, together with its connection. The polling loop stores each reading in three atomics and
 * a read only copies those, so it does not wait for the hardware. Quitting has to stop the thread
 * before it drops the connection, because the loop uses the connection without a lock.
 */
#include "lib/hid/tilt_sensor.h"

#include <atomic>
#include <cassert>
#include <utility>

#include "base/byte_order.h"
#include "base/murvo_errmsg.h"
#include "base/util_thread.h"
#include "lib/hid/util_hid.h"
#include "platform/hid/hid_services.h"

namespace murvo {
namespace {

using Reading = std::array<int, 3>;

/// One generation of the sensor. Its record begins with x, y and z.
struct SensorModel {
    const char* service;
    int method;
    bool sixteen_bit;

    std::optional<Reading> read(SensorConnection& connection) const {
        std::array<uint8_t, 60> record{};
        // The 16-bit model is asked for 40 bytes, the others for 60. Axis n then starts at byte 2n
        // or at byte n, so y is in bytes 2 and 3, or in byte 1 alone. The cast to a signed type
        // matters for the single byte: 0xFF must come out as -1, not 255.
        if (!connection.call(method, std::span(record).first(sixteen_bit ? 40 : 60))) return std::nullopt;
        const auto axis = [&](size_t n) -> int {
            return sixteen_bit ? load_bytes<int16_t>(&record[2 * n], std::endian::native)
                               : static_cast<int8_t>(record[n]);
        };
        return Reading{axis(0), axis(1), axis(2)};
    }
};

/// The polling thread has the connection to itself while it runs.
struct {
    bool probed = false;
    SensorModel model{};
    std::unique_ptr<SensorConnection> connection;
} TiltSensor_data;

class SMSManager {
public:
    /// The thread runs from the first `on` to the last `off`.
    static void on() {
        if (the_onoff++ == 0) init();
    }
    static void off() {
        // A close without an open takes the count to -1. `shutdown` sets it back to 0, or the next
        // `on` would not find 0 and would start no thread.
        if (--the_onoff <= 0) shutdown();
    }
    static void shutdown() {
        if (the_thread.started()) EM_log(LOG_INFO, "shutting down SMSManager...");
        the_onoff = 0;
        the_thread.wait();
    }

    /// In microseconds.
    static inline std::atomic<int> wait_time = 3000;
    static inline std::atomic<int> x, y, z;

private:
    static void init() {
        EM_log(LOG_INFO, "initializing SMSManager...");
        the_thread.start(sms_loop);
    }

    static void sms_loop(std::stop_token stop) {
        EM_log(LOG_INFO, "starting SMS multi-threaded loop...");
        do {
            EM_log(LOG_FINE, "reading SMS sensor...");
            // A failed poll is stored as 0, 0, 0 and the loop goes on.
            const Reading reading =
                TiltSensor_data.model.read(*TiltSensor_data.connection).value_or(Reading{});
            x = reading[0];
            y = reading[1];
            z = reading[2];
        } while (XThread::sleep(stop, std::chrono::microseconds(wait_time)));
    }

    static inline int the_onoff = 0;
    static inline XThread the_thread;
};

/// Keeps the connection of a sensor that answers.
bool TiltSensor_test(const SensorModel& model) {
    EM_log(LOG_FINE, "testing for SMS sensor...");
    std::unique_ptr<SensorConnection> connection = hid_services().open_sensor(model.service);
    if (!connection || !model.read(*connection)) return false;
    TiltSensor_data.model = model;
    TiltSensor_data.connection = std::move(connection);
    return true;
}

/// Whether there is a sensor. It is looked for only once.
bool TiltSensor_detect() {
    // The flag is set before the search, so a failed search is remembered too, until
    // `TiltSensor_quit` clears it.
    if (std::exchange(TiltSensor_data.probed, true)) return TiltSensor_data.connection != nullptr;
    EM_log(LOG_FINE, "detecting SMS sensor...");
    const int version = hid_services().system_version().value_or(0);
    print_out("osx_version = %d \n", version);
    // The bounds are hexadecimal: 0x1043 selects method 24 and 0x1044 selects 21, as does an
    // unknown version, which counts as 0.
    const int older_method = version >= 0x1040 && version <= 0x1043 ? 24 : 21;
    return TiltSensor_test({"IOI2CMotionSensor", older_method, false}) ||
           TiltSensor_test({"PMUMotionSensor", older_method, false}) ||
           TiltSensor_test({"SMCMotionSensor", 5, true});
}

}  // namespace

void TiltSensor_quit() {
    EM_log(LOG_FINE, "quiting SMS bridge...");
    SMSManager::shutdown();
    // The reading goes with the connection, or the next open would show it until its first poll.
    SMSManager::x = SMSManager::y = SMSManager::z = 0;
    TiltSensor_data = {};
}

int TiltSensor_count() {
    EM_log(LOG_FINE, "counting SMS sensors...");
    return TiltSensor_detect() ? 1 : 0;
}

int TiltSensor_open(int num) {
    EM_log(LOG_FINE, "opening SMS sensor...");
    const LogIndent indent;
    if (!TiltSensor_detect() || num != 0) return kHidFailure;
    SMSManager::on();
    return kHidSuccess;
}

int TiltSensor_close(int) {
    SMSManager::off();
    return kHidSuccess;
}

int TiltSensor_read(int, int message_type, int, HidMsg& message) {
    // Reading does not depend on an open: before the probe it succeeds with zeros, and after a
    // close it still gives the last values polled.
    const bool absent = TiltSensor_data.probed && !TiltSensor_data.connection;
    if (message_type != MZ_HID_ACCELEROMETER || absent) return kHidFailure;
    message.idata = {SMSManager::x, SMSManager::y, SMSManager::z};
    return kHidSuccess;
}

const char* TiltSensor_name(int) {
    return "Apple Sudden Motion Sensor";
}

int TiltSensor_setPollRate(int usec) {
    assert(usec >= 0);
    return SMSManager::wait_time = usec;
}

int TiltSensor_getPollRate() {
    return SMSManager::wait_time;
}

}  // namespace murvo
