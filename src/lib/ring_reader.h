// One reader's place in the ring of an input device.
#pragma once

#include <memory>
#include <utility>

#include "vm/util_buffers.h"

namespace murvo {

/// Gives its slot back when it closes or goes, after which the device's thread cannot reach its event. It
/// does not own the ring, and counts as closed once that has gone.
template <class Record>
class RingReader {
public:
    using Ring = CBufferAdvance<Record>;

    /// `event`, if there is one, is broadcast for each record.
    explicit RingReader(Murvo_Event* event) : event_(event) {}
    RingReader(const RingReader&) = delete;
    ~RingReader() { close(); }

    /// Reads what is written from now on.
    void join(const std::shared_ptr<Ring>& ring) {
        close();
        slot_ = ring->join(event_);
        ring_ = ring;
    }

    /// False when it was not open.
    bool close() {
        const auto ring = std::exchange(ring_, {}).lock();
        if (ring) ring->resign(slot_);
        return ring != nullptr;
    }

    bool good() const { return !ring_.expired(); }

    bool empty() const {
        const auto ring = ring_.lock();
        return !ring || ring->empty(slot_);
    }

    /// Leaves the record as it is when none is waiting.
    bool recv(Record& record) {
        const auto ring = ring_.lock();
        return ring && ring->get({&record, 1}, slot_) == 1;
    }

private:
    Murvo_Event* const event_;
    std::weak_ptr<Ring> ring_;
    size_t slot_ = 0;
};

/// The ring of a device that has just been opened. Null when there is no memory for it.
template <class Record>
std::shared_ptr<CBufferAdvance<Record>> make_device_ring() {
    constexpr size_t kRecords = 8192;
    try {
        auto ring = std::make_shared<CBufferAdvance<Record>>();
        ring->initialize(kRecords);
        return ring;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace murvo
