// Steps that tie a shred to the engine: time, events and the audio graph.
#pragma once

#include "vm/instr/step.h"
#include "vm/murvo_vm.h"

namespace murvo::instr {

template <double Murvo_VM_Shred::*time>
STEP Flow push_time(Registers& r) {
    return push(r, r.shred->*time);
}

STEP Flow push_me(Registers& r) {
    return push(r, r.shred);
}

template <auto object>
STEP Flow push_special(Registers& r) {
    return push(r, (r.shred->vm_ref->*object).get());
}

[[gnu::cold]] Flow raise_past(Murvo_VM_Shred& shred, double time);

/// Sleeps until the time on top, which stays there as the value of the expression.
STEP Flow advance_time(Registers& r) {
    const double time = load<double>(r.sp - 1);
    if (!(time >= r.shred->now)) [[unlikely]] {
        save(r);
        return raise_past(*r.shred, time);
    }
    ++r.ip;
    save(r);
    r.shred->vm_ref->shreduler().shredule(*r.shred, time);
    r.shred->is_running = false;
    return Flow::Stop;
}

Flow wait_on_event(Registers& r);

// [source][destination] to [destination], so that links chain.
Flow link_ugens(Registers& r);
Flow unlink_ugens(Registers& r);
Flow keep_destination(Registers& r);

}  // namespace murvo::instr
