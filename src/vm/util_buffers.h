// Rings that carry records from one thread to another.
#pragma once

#include <atomic>
#include <deque>
#include <span>
#include <vector>

#include "base/util_thread.h"
#include "vm/murvo_event.h"

namespace murvo {

/// One writer at a time and one reader, without a lock. A ring of n places holds n - 1 records.
template <class Record>
class CBufferSimple {
public:
    void initialize(size_t places) {
        m_data = std::vector<Record>(places);
        m_read_offset = m_write_offset = 0;
    }
    void cleanup() { initialize(0); }

    /// False when the ring is full.
    bool put(Record record) {
        if (full()) return false;
        const size_t write = m_write_offset.load(std::memory_order_relaxed);
        m_data[write] = std::move(record);
        m_write_offset.store(after(write), std::memory_order_release);
        return true;
    }

    /// False when the ring is empty.
    bool get(Record& record) {
        if (empty()) return false;
        const size_t read = m_read_offset.load(std::memory_order_relaxed);
        record = std::move(m_data[read]);
        m_read_offset.store(after(read), std::memory_order_release);
        return true;
    }

    /// For the writer: once false, it stays false until the writer puts a record.
    bool full() const {
        return m_data.empty() || after(m_write_offset.load(std::memory_order_relaxed)) ==
                                     m_read_offset.load(std::memory_order_acquire);
    }

    bool empty() const {
        return m_read_offset.load(std::memory_order_relaxed) ==
               m_write_offset.load(std::memory_order_acquire);
    }

private:
    size_t after(size_t offset) const { return offset + 1 == m_data.size() ? 0 : offset + 1; }

    std::vector<Record> m_data;
    std::atomic<size_t> m_read_offset = 0;
    std::atomic<size_t> m_write_offset = 0;
};

/// Device input for any number of readers, each with its own position and an event that a write wakes.
/// A reader that falls a whole ring behind loses the oldest records.
template <class Record>
class CBufferAdvance {
public:
    void initialize(size_t capacity) {
        const std::scoped_lock lock(m_mutex);
        m_data.assign(capacity, Record{});
        for (Reader& reader : m_readers) reader.next = m_written;
    }
    void cleanup() { initialize(0); }

    /// Adds a reader that sees what is written from now on, and returns its slot. The event may be null; it
    /// must live until the reader resigns.
    size_t join(Murvo_Event* event) {
        const std::scoped_lock lock(m_mutex);
        size_t slot = m_readers.size();
        if (m_free.empty()) {
            m_readers.emplace_back();
        } else {
            slot = m_free.front();
            m_free.pop_front();
        }
        m_readers[slot] = {.joined = true, .next = m_written, .event = event};
        return slot;
    }

    void resign(size_t slot) {
        const std::scoped_lock lock(m_mutex);
        if (!joined(slot)) return;
        m_readers[slot] = {};
        m_free.push_back(slot);
    }

    void put(const Record& record) {
        const std::scoped_lock lock(m_mutex);
        if (m_data.empty()) return;
        m_data[m_written++ % m_data.size()] = record;
        for (const Reader& reader : m_readers) {
            if (reader.event) reader.event->queue_broadcast();
        }
    }

    /// Returns how many records were copied.
    size_t get(std::span<Record> out, size_t slot) {
        const std::scoped_lock lock(m_mutex);
        if (!joined(slot)) return 0;
        uint64_t& next = m_readers[slot].next;
        if (m_written - next > m_data.size()) next = m_written - m_data.size();
        size_t count = 0;
        while (count < out.size() && next != m_written) out[count++] = m_data[next++ % m_data.size()];
        return count;
    }

    bool empty(size_t slot) {
        const std::scoped_lock lock(m_mutex);
        return !joined(slot) || m_readers[slot].next == m_written;
    }

private:
    struct Reader {
        bool joined = false;
        uint64_t next = 0;  ///< counts records since the start, like `m_written`
        Murvo_Event* event = nullptr;
    };

    bool joined(size_t slot) const { return slot < m_readers.size() && m_readers[slot].joined; }

    XMutex m_mutex;
    std::vector<Record> m_data;
    uint64_t m_written = 0;
    std::vector<Reader> m_readers;
    std::deque<size_t> m_free;
};

}  // namespace murvo
