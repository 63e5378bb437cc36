// What the steps of all instructions have in common.
//
// A step does one instruction's work on the registers, with `ip` at its own instruction. A step that fails
// or throws leaves the operand stack as it found it: the stack map for that instruction then tells the dying
// shred which references to release.
#pragma once

#include "vm/murvo_shred.h"

// The registers stay in the processor's own only while no call sees their address.
#define STEP [[gnu::always_inline]] inline

namespace murvo::instr {

enum class Flow {
    Next,  ///< go on with the following instruction
    Jump,  ///< go on at `ip`
    Stop,  ///< give control back; `ip` is where the shred resumes, or where it died
};

STEP void save(const Registers& r) {
    r.shred->registers.ip = r.ip;
    r.shred->registers.sp = r.sp;
    r.shred->registers.fp = r.fp;
}

STEP void restore(Registers& r) {
    r.ip = r.shred->registers.ip;
    r.sp = r.shred->registers.sp;
    r.fp = r.shred->registers.fp;
}

/// A step that allocates or is seldom run works out of line, on the shred's saved registers.
template <Flow (*step)(Registers&)>
STEP Flow outlined(Registers& r) {
    save(r);
    const Flow flow = step(r.shred->registers);
    restore(r);
    return flow;
}

[[gnu::cold]] Flow raise(Murvo_VM_Shred& shred, const char* exception);
/// "NullPointerException: (<context>)".
[[gnu::cold]] Flow raise_null(Murvo_VM_Shred& shred, const char* context);

/// Finishes the instruction, and stops if it has suspended or ended the shred.
STEP Flow next_if_running(Registers& r) {
    if (r.shred->is_running) [[likely]] {
        return Flow::Next;
    }
    ++r.ip;
    return Flow::Stop;
}

/// Pushes a copy of a value; the copy of a reference gets its own count.
template <class T>
STEP Flow push(Registers& r, T value) {
    if constexpr (std::is_pointer_v<T>) retain(value);
    store(r.sp, value);
    r.sp += kSlots<T>;
    return Flow::Next;
}

/// Pops a number.
template <class T>
STEP T pop(Registers& r) {
    r.sp -= kSlots<T>;
    return load<T>(r.sp);
}

STEP Flow push_address(Registers& r, void* address) {
    r.sp++->address = static_cast<Slot*>(address);
    return Flow::Next;
}

/// Gives back the count of an operand whose cell's address has been taken. Should it be the last, the shred
/// keeps the object until the store, which always follows at once.
STEP void release_after_store(Registers& r, Murvo_Object* container) {
    if (container->ref_count() > 1) [[likely]] {
        container->disown();
    } else {
        r.shred->anchor = Ref<Murvo_Object>::adopt(container);
    }
}

/// Pushes the value of kind `kind` that lies at `cell`.
inline Flow push_kind(Registers& r, Kind kind, const Slot* cell) {
    if (kind == Kind::Reference) return push(r, cell->object);
    return kind == Kind::Pair ? push(r, load<Complex>(cell)) : push(r, *cell);
}

STEP Flow jump(Registers& r) {
    r.ip += r.ip->a;
    return Flow::Jump;
}

STEP Flow do_nothing(Registers&) {
    return Flow::Next;
}

}  // namespace murvo::instr
