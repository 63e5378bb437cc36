#include "vm/instr/objects.h"

#include "base/murvo_errmsg.h"
#include "vm/factory.h"

namespace murvo::instr {
namespace {

Flow access(Registers& r, Slot* cell) {
    return r.ip->flag ? push_address(r, cell) : push_kind(r, r.ip->kind, cell);
}

}  // namespace

Flow raise_null_member(Murvo_VM_Shred& shred) {
    print_err("[murvo](VM): NullPointerException: shred[id=%d:%s:(%d)], PC=[%d]\n", shred.xid,
              shred.name.c_str(), shred.pc(), shred.pc());
    shred.end();
    return Flow::Stop;
}

Flow instantiate(Registers& r) {
    Ref<Murvo_Object> object = instantiate_and_initialize_object(r.ip->record<Murvo_Type>(), r.shred);
    if (!object) {
        r.shred->end();
        return Flow::Stop;
    }
    r.sp++->object = object.leak();
    return Flow::Next;
}

Flow downcast(Registers& r) {
    Slot& top = r.sp[-1];
    if (top.object && !isa(top.object->type_ref, &r.ip->record<Murvo_Type>())) assign(top, nullptr);
    return Flow::Next;
}

Flow access_static(Registers& r) {
    const auto* type = static_cast<const Murvo_Type*>((--r.sp)->record);
    return access(r, &type->info->class_data[r.ip->a / kSlotSize]);
}

Flow access_native_static(Registers& r) {
    return access(r, r.ip->b.address);
}

}  // namespace murvo::instr
