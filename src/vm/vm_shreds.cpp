// How the machine starts and ends shreds.
#include "base/murvo_errmsg.h"
#include "vm/murvo_vm.h"

namespace murvo {

uint32_t Murvo_VM::next_id() {
    do {
        ++m_shred_id;
    } while (m_shred_id == 0 || m_shreduler.lookup(m_shred_id));
    return m_shred_id;
}

Ref<Murvo_VM_Shred> Murvo_VM::new_shred(Murvo_VM_Code& code) {
    Ref<Murvo_VM_Shred> shred = make_ref<Murvo_VM_Shred>();
    shred->vm_ref = this;
    shred->initialize(code);
    return shred;
}

Murvo_VM_Shred& Murvo_VM::spork(Murvo_VM_Code& code, Murvo_VM_Shred* parent) {
    const Ref<Murvo_VM_Shred> shred = new_shred(code);
    shred->parent = parent;
    return spork(*shred);
}

Murvo_VM_Shred& Murvo_VM::admit(Murvo_VM_Shred& shred, uint32_t id) {
    shred.add_ref();
    shred.vm_ref = this;
    shred.xid = id;
    shred.start = shred.now = m_shreduler.now_system;
    m_shreduler.shreds[id] = &shred;
    if (shred.parent) shred.parent->children[id] = &shred;
    shred.enter();
    m_shreduler.shredule(shred);
    return shred;
}

bool Murvo_VM::free(Murvo_VM_Shred& shred) {
    EM_log(LOG_FINER, "freeing shred (id==%d | ptr==%p)", shred.xid, static_cast<void*>(&shred));
    if (shred.is_dumped) return false;
    // Children go first. The walk climbs back by the parent links, since a family can be very deep.
    for (Murvo_VM_Shred* member = &shred; !shred.is_dumped;) {
        while (!member->children.empty()) member = member->children.begin()->second;
        dump(*std::exchange(member, member->parent));
    }
    if (m_shreduler.shreds.empty()) m_shred_id = 0;
    return true;
}

void Murvo_VM::free_all() {
    while (!m_shreduler.shreds.empty()) free(*m_shreduler.shreds.rbegin()->second);
}

void Murvo_VM::dump(Murvo_VM_Shred& shred) {
    EM_log(LOG_FINER, "dumping shred (id==%d | ptr==%p)", shred.xid, static_cast<void*>(&shred));
    if (shred.parent) std::exchange(shred.parent, nullptr)->children.erase(shred.xid);
    // Children that outlive it, when it is dumped alone, become top-level shreds.
    for (const auto& [id, child] : shred.children) child->parent = nullptr;
    shred.children.clear();
    m_shreduler.remove(shred);
    m_shreduler.shreds.erase(std::exchange(shred.xid, 0));
    shred.end();
    shred.is_dumped = true;
    m_shred_dump.push_back(&shred);
}

void Murvo_VM::release_dump() {
    EM_log(LOG_FINER, "releasing dumped shreds...");
    // A script may keep a shred's handle, but that keeps neither its sound nor its variables.
    Murvo_VM_Shred::release_ugens(m_shred_dump);
    for (Murvo_VM_Shred* shred : m_shred_dump) {
        shred->shutdown();
        shred->release();
    }
    m_shred_dump.clear();
}

}  // namespace murvo
