// Steps that steer a shred: branches, the counter of `repeat`, calls and returns.
//
// A call finds [arguments][this][code] on the operand stack. Script code gets the arguments moved into a new
// frame and leaves its result on the operand stack; a native function borrows them where they lie. The
// operand `a` of a call is the size of the caller's frame.
#pragma once

#include "vm/instr/arithmetic.h"
#include "vm/instr/variables.h"

namespace murvo::instr {

template <class T, class Comparison>
STEP Flow branch(Registers& r) {
    const T b = pop<T>(r), a = pop<T>(r);
    return Comparison()(a, b) ? jump(r) : Flow::Next;
}

STEP Flow end_of_code(Registers& r) {
    r.shred->end();
    return Flow::Stop;
}

STEP Flow start_counter(Registers& r) {
    const int count = pop<int>(r);
    store(variable(r), count < 0 ? Negate()(count) : count);
    return Flow::Next;
}

STEP Flow count_down(Registers& r) {
    Slot* counter = variable(r);
    store(counter, Minus()(load<int>(counter), 1));
    return Flow::Next;
}

[[gnu::cold]] Flow raise_null_receiver(Murvo_VM_Shred& shred);

/// [object] to [object][function]. The object's own class decides, so this is where overriding acts.
STEP Flow find_method(Registers& r) {
    const Murvo_Object* object = r.sp[-1].object;
    if (!object) [[unlikely]] {
        save(r);
        return raise_null_receiver(*r.shred);
    }
    r.sp++->record = object->vtable[r.ip->a];
    return Flow::Next;
}

STEP Flow function_to_code(Registers& r) {
    r.sp[-1].record = static_cast<const Murvo_Func*>(r.sp[-1].record)->code.get();
    return Flow::Next;
}

STEP const Murvo_VM_Code& callee(const Registers& r) {
    return *static_cast<const Murvo_VM_Code*>(r.sp[-1].record);
}

/// Opens a frame for `code`, whose arguments lie below the `above` topmost operands.
STEP Flow enter(Registers& r, const Murvo_VM_Code& code, int above) {
    const size_t distance = r.ip->a + Link::kSlots;
    if (r.shred->mem.room_above(r.fp) < distance + code.frame_slots ||
        r.shred->reg.room_above(r.sp) < code.operand_slots) [[unlikely]] {
        save(r);
        const bool fits = r.shred->reserve(code, r.ip->a);
        restore(r);
        if (!fits) return Flow::Stop;
    }
    const uint32_t args = code.arg_slots, slots = code.frame_slots;
    const Murvo_Instr* start = code.instr.data();
    r.sp -= args + above;
    r.fp += distance;
    Link::write(r.fp, &code, r.ip + 1, distance);
    for (uint32_t i = 0; i < args; ++i) r.fp[i] = r.sp[i];
    for (uint32_t i = args; i < slots; ++i) r.fp[i] = {};
    r.ip = start;
    return Flow::Jump;
}

STEP Flow call_script(Registers& r) {
    return enter(r, callee(r), 1);
}

/// With `a` set, the frame has references to release.
STEP Flow return_to_caller(Registers& r) {
    if (r.ip->a) {
        for (const uint32_t slot : Link::code(r.fp).reference_slots) release(r.fp[slot].object);
    }
    r.ip = Link::resume(r.fp);
    r.fp = Link::caller(r.fp);
    return Flow::Jump;
}

STEP Flow call_native(Registers& r, const Murvo_VM_Code& code, bool is_member) {
    Slot* args = r.sp - 1 - code.arg_slots;
    Murvo_DL_Return result{};
    save(r);
    if (is_member) {
        code.native<dl_mfun_fn>()(r.sp[-2].object, args, &result, r.shred);
    } else {
        code.native<dl_sfun_fn>()(args, &result, r.shred);
    }
    // The result may be one of the arguments, or belong to one.
    if (code.returns_reference) retain(result.slots[0].object);
    for (const uint32_t slot : code.reference_slots) release(args[slot].object);
    args[0] = result.slots[0];
    if (code.result_slots > 1) args[1] = result.slots[1];
    r.sp = args + code.result_slots;
    return next_if_running(r);
}

STEP Flow call_static(Registers& r) {
    return call_native(r, callee(r), false);
}

/// A script may override a native method, so only the code found at run time tells which it is.
STEP Flow call_member(Registers& r) {
    const Murvo_VM_Code& code = callee(r);
    return code.native_func ? call_native(r, code, true) : enter(r, code, 1);
}

/// Runs one class's constructor on the object on top, which stays there.
STEP Flow call_constructor(Registers& r) {
    const auto& code = r.ip->record<Murvo_VM_Code>();
    if (code.native_func) {
        save(r);
        code.native<dl_ctor_fn>()(r.sp[-1].object, nullptr, r.shred);
        return next_if_running(r);
    }
    const Flow flow = enter(r, code, 0);
    if (flow == Flow::Jump) retain(r.sp++->object);
    return flow;
}

/// [arguments][this][function] to [shred]. The `a` operands move to the new shred, whose code makes the call.
Flow spork(Registers& r);

}  // namespace murvo::instr
