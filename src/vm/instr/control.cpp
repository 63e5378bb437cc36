/*
 * Ends a shred that met a null receiver, and starts child shreds with their arguments.
 */
#include "vm/instr/control.h"

#include "base/murvo_errmsg.h"
#include "vm/murvo_vm.h"

namespace murvo::instr {

Flow raise_null_receiver(Murvo_VM_Shred& shred) {
    print_err("[murvo](VM): NullPointerException: shred[id=%d:%s], PC=[%d]\n", shred.xid, shred.name.c_str(),
              shred.pc());
    shred.end();
    return Flow::Stop;
}

Flow spork(Registers& r) {
    auto& code = const_cast<Murvo_VM_Code&>(r.ip->record<Murvo_VM_Code>());
    Murvo_VM_Shred& child = r.shred->vm_ref->spork(code, r.shred);
    r.sp -= r.ip->a;
    // `a` counts slots, not arguments. They are copied as they lie, and copy_n returns the child's
    // new stack top.
    child.registers.sp = std::copy_n(r.sp, r.ip->a, child.registers.sp);
    return push(r, &child);
}

}  // namespace murvo::instr
