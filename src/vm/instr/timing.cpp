/*
 * Parks shreds on events, reports wake times that lie in the past and edits the audio graph, where
 * linking and unlinking both check their operands for null and then finish in keep_destination.
 */
#include "vm/instr/timing.h"

#include "base/util_string.h"

namespace murvo::instr {

Flow raise_past(Murvo_VM_Shred& shred, double time) {
    return raise(shred, format("DestTimeNegativeException: '%.6f'", printable(time)).c_str());
}

Flow wait_on_event(Registers& r) {
    auto* event = load<Murvo_Event*>(r.sp - 1);
    if (!event) return raise_null(*r.shred, "null Event wait");
    event->wait(*r.shred);
    --r.sp;
    event->release();
    return next_if_running(r);
}

Flow link_ugens(Registers& r) {
    auto *src = load<Murvo_UGen*>(r.sp - 2), *dst = load<Murvo_UGen*>(r.sp - 1);
    if (!src || !dst) return raise_null(*r.shred, "UGen link");
    dst->add(*src, r.ip->flag);
    return keep_destination(r);
}

Flow unlink_ugens(Registers& r) {
    auto *src = load<Murvo_UGen*>(r.sp - 2), *dst = load<Murvo_UGen*>(r.sp - 1);
    if (!src || !dst) return raise_null(*r.shred, "UGen link");
    dst->remove(*src);
    return keep_destination(r);
}

Flow keep_destination(Registers& r) {
    --r.sp;
    // The destination moves down into the source's slot with its reference, and the exchange hands
    // back the source, whose reference is released.
    release(std::exchange(r.sp[-1], r.sp[0]).object);
    return Flow::Next;
}

}  // namespace murvo::instr
