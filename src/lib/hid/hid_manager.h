// The engine's side of human-interface devices: which are open, and who reads them.
//
// Nothing starts until the first open. A device then stays open until `cleanup`, with one ring for all its
// readers. The HID thread only calls `push_message`; the rest belongs to the audio thread.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "base/util_thread.h"
#include "lib/hid/util_hid.h"
#include "lib/ring_reader.h"

namespace murvo {

/// By device type.
extern const std::array<HidDriver, MZ_HID_DEV_COUNT> default_drivers;

/// One open device. Its failures are logged as warnings.
class PhyHidDevIn {
public:
    PhyHidDevIn() = default;
    PhyHidDevIn(const PhyHidDevIn&) = delete;
    ~PhyHidDevIn();

    bool open(int type, int number);
    bool close();
    bool read(int message_type, int which, HidMsg& message) const;
    bool send(const HidMsg& message) const;
    std::string name() const;

    int number() const { return device_num_; }
    const std::shared_ptr<CBufferAdvance<HidMsg>>& ring() const { return ring_; }

private:
    const HidDriver& driver() const { return default_drivers[device_type_]; }

    std::shared_ptr<CBufferAdvance<HidMsg>> ring_;
    int device_type_ = MZ_HID_DEV_NONE;
    int device_num_ = 0;
};

/// A reader of one device: the state behind a `Hid`. After the manager's `cleanup` it counts as closed.
class HidIn : private RingReader<HidMsg> {
public:
    HidIn() : RingReader(nullptr) {}
    explicit HidIn(Murvo_Event& script_event) : RingReader(&script_event) {}

    bool open(int type, int number);
    /// The first device of that name and type, or of any type for `MZ_HID_DEV_COUNT`.
    bool open(const std::string& name, int type);
    bool close();

    using RingReader::empty;
    using RingReader::good;
    using RingReader::recv;
    /// Asks the device for the present state of an element.
    bool read(int message_type, int which, HidMsg& message) const;
    bool send(const HidMsg& message) const;

    /// -1 and one blank while it is closed.
    int num() const;
    std::string name() const;

    /// Kept for scripts that set it; it silences nothing.
    bool quiet = false;

private:
    bool attach(const std::shared_ptr<PhyHidDevIn>& device);

    std::weak_ptr<PhyHidDevIn> device_;
};

class HidInManager {
public:
    /// Finds the devices and starts the HID thread, unless that has been done.
    static void init();
    /// Ends the thread and closes every device. The next open starts afresh.
    static void cleanup();

    /// The device, opened if it was not yet, or null.
    static std::shared_ptr<PhyHidDevIn> open(int type, int number);
    static std::shared_ptr<PhyHidDevIn> open(int type, const std::string& name);

    /// Hands a message to the readers of its device. It is dropped when that is not open.
    static void push_message(const HidMsg& message);

    /// Lists the devices on the console.
    static void probeHidIn();
    static void probeHidOut() {}

private:
    static std::shared_ptr<PhyHidDevIn> find(int type, int number);
    static void cb_hid_input(std::stop_token stop);

    /// The open devices, by type and number.
    static inline std::map<std::pair<int, int>, std::shared_ptr<PhyHidDevIn>> the_matrix;
    static inline XMutex the_matrix_mutex;
    static inline XThread the_thread;
    static inline bool has_init = false;
};

}  // namespace murvo
