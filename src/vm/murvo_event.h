// Events: what shreds wait on, and the one way in which other threads wake them.
#pragma once

#include <atomic>

#include "base/util_thread.h"
#include "vm/murvo_oo.h"

namespace murvo {

class Event_Queue;

class Murvo_Event : public Murvo_Object {
public:
    /// Index of the method `can_wait` in an event's method table.
    static inline uint32_t our_can_wait = 0;

    /// Blocks the running shred, unless the event's class answers that input is already there.
    void wait(Murvo_VM_Shred& shred);
    /// Wakes the shred that has waited longest.
    void signal();
    /// Wakes every waiting shred, in waiting order.
    void broadcast();
    /// Takes a shred out of the queue without waking it. False when it was not waiting here.
    bool remove(Murvo_VM_Shred& shred);

    /// From any thread: has the machine broadcast in its next pass. Forgotten when nobody waits.
    void queue_broadcast();

private:
    friend Event_Queue;

    bool can_wait(Murvo_VM_Shred& shred);
    /// The class whose native `can_wait` answers for this event; a script's override is passed over.
    const Murvo_Type* answering_class() const;
    /// The answer of that class's `can_wait`.
    bool ask_can_wait(const Murvo_Type& type, Murvo_VM_Shred& shred);
    /// Whether a posted broadcast announces input that has gone: a shred that did not have to wait took it,
    /// and the shreds waiting now would still wait. Only a class that tells when it has input can say so.
    bool post_is_stale();
    void enqueue(Murvo_VM_Shred& shred);
    void close_if_idle();

    // The waiting shreds are linked through their own fields. Only the audio thread touches them.
    Murvo_VM_Shred* m_first = nullptr;
    Murvo_VM_Shred* m_last = nullptr;

    XMutex m_queue_lock;
    /// Where to post. While it is set the event holds a count on itself, taken and given back on the audio
    /// thread: it is set for as long as a shred waits or a broadcast is queued.
    Event_Queue* m_mailbox = nullptr;
    bool m_posted = false;
    Murvo_Event* m_next_posted = nullptr;
};

/// The events that other threads want broadcast. It links the events themselves, and each is in it at most
/// once, so it is never full.
class Event_Queue {
public:
    void post(Murvo_Event& event);
    bool empty() const { return !newest_.load(std::memory_order_relaxed); }
    /// On the audio thread: broadcasts what has been posted, oldest first.
    void broadcast_all();

private:
    std::atomic<Murvo_Event*> newest_ = nullptr;
};

}  // namespace murvo
