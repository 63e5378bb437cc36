/*
 * Queues the shreds that wait on an event and carries wake-ups from other threads to the audio
 * thread. A waiting shred is linked in at the tail, and brings a mailbox and a count on the event
 * if it has none yet. Another thread posts the event to that mailbox once, until `broadcast_all`
 * clears the posted mark and wakes the queue. Mailbox and count go back when no shred waits and no
 * post is pending.
 */
#include "vm/murvo_event.h"

#include "base/murvo_errmsg.h"
#include "frontend/murvo_type.h"
#include "vm/murvo_vm.h"

namespace murvo {

void Murvo_Event::wait(Murvo_VM_Shred& shred) {
    EM_log(LOG_FINE, "shred '%d' wait on event '%lx'...", shred.xid, reinterpret_cast<unsigned long>(this));
    if (!can_wait(shred)) return;
    enqueue(shred);
    // Input that arrived since the first question found nobody to wake.
    if (can_wait(shred)) {
        shred.is_running = false;
    } else {
        remove(shred);
    }
}

/// Only native code can answer in the middle of an instruction.
const Murvo_Type* Murvo_Event::answering_class() const {
    for (const Murvo_Type* type = type_ref; type; type = type->parent) {
        if (type->info->obj_v_table.funcs[our_can_wait]->is_native) return type;
    }
    return nullptr;
}

bool Murvo_Event::can_wait(Murvo_VM_Shred& shred) {
    const Murvo_Type* type = answering_class();
    return !type || ask_can_wait(*type, shred);
}

bool Murvo_Event::ask_can_wait(const Murvo_Type& type, Murvo_VM_Shred& shred) {
    Murvo_DL_Return answer{};
    type.info->obj_v_table.funcs[our_can_wait]->code->native<dl_mfun_fn>()(this, nullptr, &answer, &shred);
    return load<bool>(answer.slots);
}

bool Murvo_Event::post_is_stale() {
    const Murvo_Type* type = answering_class();
    return m_first && type && type != &t_event && ask_can_wait(*type, *m_first);
}

void Murvo_Event::enqueue(Murvo_VM_Shred& shred) {
    shred.event = this;
    shred.prev = std::exchange(m_last, &shred);
    (shred.prev ? shred.prev->next : m_first) = &shred;

    if (m_mailbox) return;
    add_ref();
    const std::scoped_lock lock(m_queue_lock);
    m_mailbox = &shred.vm_ref->event_queue();
}

bool Murvo_Event::remove(Murvo_VM_Shred& shred) {
    if (shred.event != this) return false;
    (shred.prev ? shred.prev->next : m_first) = shred.next;
    (shred.next ? shred.next->prev : m_last) = shred.prev;
    shred.prev = shred.next = nullptr;
    shred.event = nullptr;
    close_if_idle();
    return true;
}

void Murvo_Event::close_if_idle() {
    if (m_first || !m_mailbox) return;
    {
        const std::scoped_lock lock(m_queue_lock);
        // A posted event is still linked in the mailbox, so its count must stay; `broadcast_all`
        // calls here again once it is done with it.
        if (m_posted) return;
        m_mailbox = nullptr;
    }
    // Outside the lock, since this may free the event and its mutex with it.
    release();
}

void Murvo_Event::signal() {
    Murvo_VM_Shred* shred = m_first;
    if (!shred) return;
    // May release the event, so no member is used after this line.
    remove(*shred);
    shred->vm_ref->shreduler().shredule(*shred);
}

void Murvo_Event::broadcast() {
    const Ref<Murvo_Event> keep = this;
    while (m_first) signal();
}

void Murvo_Event::queue_broadcast() {
    const std::scoped_lock lock(m_queue_lock);
    if (m_mailbox && !std::exchange(m_posted, true)) m_mailbox->post(*this);
}

void Event_Queue::post(Murvo_Event& event) {
    event.m_next_posted = newest_.load();
    // A failed exchange writes the current head into the link, which is why the loop needs no
    // body.
    while (!newest_.compare_exchange_weak(event.m_next_posted, &event)) {
    }
}

void Event_Queue::broadcast_all() {
    Murvo_Event* oldest = nullptr;
    // The chain runs from newest to oldest, so it is turned round first: C, B, A becomes A, B, C.
    for (Murvo_Event* event = newest_.exchange(nullptr); event;) {
        Murvo_Event* older = std::exchange(event->m_next_posted, oldest);
        oldest = std::exchange(event, older);
    }
    while (const Ref<Murvo_Event> event = oldest) {
        // Read before the mark is cleared, because from then on a new post may overwrite the link.
        oldest = event->m_next_posted;
        {
            const std::scoped_lock lock(event->m_queue_lock);
            event->m_posted = false;
        }
        if (!event->post_is_stale()) event->broadcast();
        event->close_if_idle();
    }
}

}  // namespace murvo
