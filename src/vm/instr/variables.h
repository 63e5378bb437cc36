// Steps that move values between the code, the two stacks and variables.
#pragma once

#include "base/random.h"
#include "vm/instr/step.h"

namespace murvo::instr {

STEP Slot* variable(const Registers& r) {
    const auto frame = reinterpret_cast<intptr_t>(r.fp) & r.ip->a;
    return reinterpret_cast<Slot*>(frame + r.ip->b.bits);
}

template <class T>
STEP void overwrite(Slot* cell, T value) {
    if constexpr (std::is_pointer_v<T>) {
        assign(*cell, value);
    } else {
        store(cell, value);
    }
}

STEP Flow push_immediate(Registers& r) {
    return push(r, r.ip->b);
}

STEP Flow push_immediate_pair(Registers& r) {
    return push(r, r.ip->record<Complex>());
}

STEP Flow push_constant_object(Registers& r) {
    return push(r, r.ip->b.object);
}

STEP Flow push_maybe(Registers& r) {
    return push(r, next_random() > kRandomMax / 2);
}

template <class T>
STEP Flow push_variable(Registers& r) {
    return push(r, load<T>(variable(r)));
}

STEP Flow push_variable_address(Registers& r) {
    return push_address(r, variable(r));
}

/// Clears a variable and pushes its address.
template <class T>
STEP Flow declare_variable(Registers& r) {
    Slot* cell = variable(r);
    overwrite(cell, T{});
    return push_address(r, cell);
}

/// The same for a member. Members are declared in constructors, whose only argument is `this`.
template <class T>
STEP Flow declare_member(Registers& r) {
    Slot* cell = &r.fp->object->member(r.ip->a);
    overwrite(cell, T{});
    return push_address(r, cell);
}

/// [value][address] to [value].
template <class T>
STEP Flow assign_value(Registers& r) {
    Slot* cell = (--r.sp)->address;
    overwrite(cell, load<T>(r.sp - kSlots<T>));
    return Flow::Next;
}

STEP Flow duplicate(Registers& r) {
    return push(r, r.sp[-1]);
}

STEP Flow pop_word(Registers& r) {
    --r.sp;
    return Flow::Next;
}

STEP Flow pop_words(Registers& r) {
    r.sp -= r.ip->a;
    return Flow::Next;
}

STEP Flow pop_object(Registers& r) {
    release((--r.sp)->object);
    return Flow::Next;
}

// The frame as plain memory, addressed by byte offsets.

/// [value][offset] to nothing.
STEP Flow pop_into_frame(Registers& r) {
    const int offset = pop<int>(r);
    r.fp[offset / kSlotSize] = pop<Slot>(r);
    return Flow::Next;
}

/// [offset] to nothing.
STEP Flow release_local(Registers& r) {
    assign(r.fp[pop<int>(r) / kSlotSize], nullptr);
    return Flow::Next;
}

STEP Flow set_in_frame(Registers& r) {
    r.fp[r.ip->a / kSlotSize] = r.ip->b;
    return Flow::Next;
}

STEP Flow push_on_memory(Registers& r) {
    *r.fp++ = r.ip->b;
    return Flow::Next;
}

STEP Flow pop_memory_word(Registers& r) {
    --r.fp;
    return Flow::Next;
}

STEP Flow pop_memory_words(Registers& r) {
    r.fp -= r.ip->a;
    return Flow::Next;
}

}  // namespace murvo::instr
