#include "base/ref.h"

#include <cstdlib>
#include <typeinfo>

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

std::atomic<bool> our_locks_in_effect = true;

/// A compile that fails frees its code while the audio thread frees objects, so each has its own list.
struct WorkList {
    Murvo_VM_Object* first = nullptr;
    bool draining = false;
};
thread_local WorkList g_to_free;

void log_object(int level, const char* action, const Murvo_VM_Object* object) {
    if (!EM_logs(level)) return;
    EM_log(level, "%s '%s' (0x%lx)...", action, mini_type(typeid(*object).name()).c_str(),
           reinterpret_cast<unsigned long>(object));
}

}  // namespace

void Murvo_VM_Object::lock_all() {
    EM_log(LOG_SYSTEM, "locking down special objects...");
    our_locks_in_effect = true;
}

void Murvo_VM_Object::unlock_all() {
    EM_log(LOG_SYSTEM, "unprotecting special objects...");
    our_locks_in_effect = false;
}

void Murvo_VM_Alloc::add_object(const Murvo_VM_Object* object) {
    log_object(LOG_ALL, "adding", object);
}

void Murvo_VM_Alloc::free_object(Murvo_VM_Object* object) {
    if (object->m_locked && our_locks_in_effect) {
        EM_error2(0, "internal error: releasing locked VM object!");
        std::abort();
    }
    // The destructors may take and drop references to their own object; that must not free it again.
    object->m_ref_count = 1;

    WorkList& work = g_to_free;
    object->m_next_to_free = std::exchange(work.first, object);
    if (std::exchange(work.draining, true)) return;
    while (Murvo_VM_Object* next = work.first) {
        work.first = next->m_next_to_free;
        log_object(LOG_FINEST, "freeing", next);
        next->finalize();
        delete next;
    }
    work.draining = false;
}

}  // namespace murvo
