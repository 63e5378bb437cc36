// How the machine takes and executes control messages.
#include <cstdlib>

#include "base/murvo_errmsg.h"
#include "vm/murvo_vm.h"

namespace murvo {
namespace {

const char* source_of(const Murvo_VM_Shred& shred) {
    return mini(shred.name.c_str());
}

}  // namespace

// A message that finds no room is destroyed here, since it was handed over by value; a sender that
// wants to keep it can call `reserve_msg` first.
bool Murvo_VM::queue_msg(std::unique_ptr<Murvo_Msg> msg) {
    Msg_Place place = reserve_msg();
    if (!place) return false;
    place.fill(std::move(msg));
    return true;
}

// The place that is returned carries the lock on the queue, so other senders wait until it is let
// go. An empty place means that the queue is full, and the lock is then dropped on return.
Murvo_VM::Msg_Place Murvo_VM::reserve_msg() {
    Msg_Place place;
    std::unique_lock lock(m_msg_mutex);
    // Only the audio thread takes messages out, so the room cannot go before the place is filled.
    if (m_msg_buffer.full()) return place;
    place.m_lock = std::move(lock);
    place.m_queue = &m_msg_buffer;
    return place;
}

std::unique_ptr<Murvo_Msg> Murvo_VM::get_reply() {
    std::unique_ptr<Murvo_Msg> msg;
    m_reply_buffer.get(msg);
    return msg;
}

int32_t Murvo_VM::process_msg(std::unique_ptr<Murvo_Msg> msg) {
    // Kept in a local as well, because the message may be moved into the reply queue before the
    // return.
    const int32_t result = msg->reply_value = execute(*msg);
    if (msg->reply && !m_reply_buffer.put(std::move(msg))) EM_error3("[murvo](VM): reply queue is full...");
    return result;
}

// Adding, removing and replacing yield a shred id, or 0 when a removal or replacement fails; the
// other messages yield `kNoResult`.
int32_t Murvo_VM::execute(Murvo_Msg& msg) {
    switch (msg.type) {
    case MSG_ADD: return add_shred(msg);
    case MSG_REMOVE:
        return msg.param == Murvo_Msg::kMostRecent ? remove_recent_shred() : remove_shred(msg.param);
    case MSG_REPLACE: return replace_shred(msg);
    case MSG_REMOVEALL:
        EM_error3("[murvo](VM): removing all (%zu) shreds...", m_shreduler.shreds.size());
        free_all();
        break;
    case MSG_STATUS: msg.status&& msg.reply ? m_shreduler.status(*msg.status) : m_shreduler.status(); break;
    case MSG_TIME: print_time(); break;
    case MSG_RESET_ID:
        m_shred_id = m_shreduler.highest();
        print_err("[murvo](VM): reseting shred id to %d...\n", m_shred_id + 1);
        break;
    case MSG_KILL:
        EM_error3("[murvo](VM): KILL received....");
        if (on_kill) on_kill();
        EM_log(LOG_INFO, "(VM): exiting...");
        // Does not return, so a kill message gets no reply.
        std::exit(1);
    }
    return Murvo_Msg::kNoResult;
}

// A shred that comes with the message wins over `code` and is moved out of it. Without one, `code`
// must be set, as it is dereferenced.
Ref<Murvo_VM_Shred> Murvo_VM::shred_for(Murvo_Msg& msg) {
    Ref<Murvo_VM_Shred> shred = msg.shred ? std::move(msg.shred) : new_shred(*msg.code);
    if (!msg.args.empty()) shred->args = msg.args;
    return shred;
}

int32_t Murvo_VM::add_shred(Murvo_Msg& msg) {
    // Announced first, so that code too large for its stacks is refused under the shred's own line.
    const Ref<Murvo_VM_Shred> shred = shred_for(msg);
    const uint32_t id = next_id();
    EM_error3("[murvo](VM): sporking incoming shred: %i (%s)...", id, source_of(*shred));
    admit(*shred, id);
    return static_cast<int32_t>(id);
}

int32_t Murvo_VM::remove_shred(uint32_t id) {
    Murvo_VM_Shred* shred = m_shreduler.lookup(id);
    if (!shred) {
        EM_error3("[murvo](VM): cannot remove: no shred with id %i...", id);
        return 0;
    }
    // The current shred goes straight to `free`; for another, a refusal by the shreduler ends the
    // request before anything is freed.
    if (shred != m_shreduler.current_shred && !m_shreduler.remove(*shred)) {
        EM_error3("[murvo](VM): shreduler: cannot remove shred %i...", id);
        return 0;
    }
    EM_error3("[murvo](VM): removing shred: %i (%s)...", id, source_of(*shred));
    free(*shred);
    return static_cast<int32_t>(id);
}

// Tries the shreds from the back of the list and passes over those that the shreduler will not
// give up.
int32_t Murvo_VM::remove_recent_shred() {
    if (m_shreduler.shreds.empty()) {
        EM_error3("[murvo](VM): no shreds to remove...");
        return 0;
    }
    for (auto entry = m_shreduler.shreds.rbegin(); entry != m_shreduler.shreds.rend(); ++entry) {
        // Copies, since `id` is still returned after `free` has dealt with the shred.
        const auto [id, shred] = *entry;
        if (!m_shreduler.remove(*shred)) continue;
        EM_error3("[murvo](VM): removing recent shred: %i (%s)...", id, source_of(*shred));
        free(*shred);
        // Returning at once matters: `free` may change the container that the loop walks.
        return static_cast<int32_t>(id);
    }
    EM_error3("[murvo](VM): no shreds removed...");
    return 0;
}

int32_t Murvo_VM::replace_shred(Murvo_Msg& msg) {
    const uint32_t id = msg.param;
    Murvo_VM_Shred* old = m_shreduler.lookup(id);
    if (!old) {
        EM_error3("[murvo](VM): error replacing shred: no shred with id %i...", id);
        return 0;
    }
    if (!m_shreduler.remove(*old)) {
        EM_error3("[murvo](VM): shreduler ERROR replacing shred %i...", id);
        return 0;
    }
    // Made after the old shred is out of the shreduler, so a failed replacement leaves the message
    // untouched, but before it is freed, so that the line below can name both.
    const Ref<Murvo_VM_Shred> shred = shred_for(msg);
    EM_error3("[murvo](VM): replacing shred %i (%s) with %i (%s)...", id, source_of(*old), id,
              source_of(*shred));
    // The moment without shreds in between must not restart the ids.
    const uint32_t last_id = m_shred_id;
    free(*old);
    m_shred_id = last_id;
    admit(*shred, id);
    return static_cast<int32_t>(id);
}

void Murvo_VM::print_time() const {
    constexpr std::pair<double, const char*> kUnits[] = {
        {1, "second"}, {60, "minute"}, {60, "hour"}, {24, "day"}, {7, "week"}};
    print_err("[murvo](VM): the values of now:\n  now = %.6f (samp)\n", m_shreduler.now_system);
    double now = m_shreduler.now_system / srate();
    // Each division works on the previous result: 7200 seconds print as 7200, then 120 minutes, 2
    // hours and so on.
    for (const auto& [factor, unit] : kUnits) print_err("      = %.6f (%s)\n", now /= factor, unit);
}

}  // namespace murvo
