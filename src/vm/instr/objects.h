// Steps that make objects and reach their members.
#pragma once

#include "vm/instr/step.h"

namespace murvo::instr {

[[gnu::cold]] Flow raise_null_member(Murvo_VM_Shred& shred);

template <class T>
STEP Flow read_member(Registers& r) {
    Murvo_Object* object = r.sp[-1].object;
    if (!object) [[unlikely]] {
        save(r);
        return raise_null_member(*r.shred);
    }
    --r.sp;
    push(r, load<T>(&object->member(r.ip->a)));
    object->release();
    return Flow::Next;
}

STEP Flow address_member(Registers& r) {
    Murvo_Object* object = r.sp[-1].object;
    if (!object) [[unlikely]] {
        save(r);
        return raise_null_member(*r.shred);
    }
    release_after_store(r, object);
    r.sp[-1].address = &object->member(r.ip->a);
    return Flow::Next;
}

template <bool equal>
STEP Flow compare_references(Registers& r) {
    r.sp -= 2;
    Murvo_Object *a = r.sp[0].object, *b = r.sp[1].object;
    push(r, (a == b) == equal);
    release(a);
    release(b);
    return Flow::Next;
}

/// Pushes a new object whose constructors have yet to run.
Flow instantiate(Registers& r);
/// Leaves null in place of an object that is not of the operand's class.
Flow downcast(Registers& r);
/// [class] to one of its static variables, or with `flag` to the variable's address.
Flow access_static(Registers& r);
Flow access_native_static(Registers& r);

}  // namespace murvo::instr
