/*
 * Builds the code objects that stand in for native functions, constructors and destructors, with
 * the slot layout of a function worked out from its signature.
 */
#include "vm/murvo_code.h"

#include "vm/murvo_oo.h"

namespace murvo {
namespace {

Ref<Murvo_VM_Code> make_native(dl_any_fn address) {
    Ref<Murvo_VM_Code> code = make_ref<Murvo_VM_Code>();
    code->native_func = address;
    return code;
}

}  // namespace

void File_Variables::release_references() {
    // Nulling each variable lets this run again from the destructor after a shred's shutdown has
    // already called it.
    for (Slot* variable : references) assign(*variable, nullptr);
}

Ref<Murvo_VM_Code> make_native_code(const Murvo_Func& func, dl_any_fn address) {
    Ref<Murvo_VM_Code> code = make_native(address);
    const auto add_argument = [&](Kind kind) {
        // Noted before the count grows: a pair, a reference and then `this` give reference slots 2
        // and 3 of 4.
        if (kind == Kind::Reference) code->reference_slots.push_back(code->arg_slots);
        code->arg_slots += slots_of(kind);
    };
    for (const Murvo_Value* arg : func.args) add_argument(arg->type->kind());
    if (func.is_member) add_argument(Kind::Reference);
    code->need_this = func.is_member;
    code->result_slots = slots_of(func.ret_type->kind());
    code->returns_reference = func.ret_type->kind() == Kind::Reference;
    return code;
}

Ref<Murvo_VM_Code> make_native_ctor(dl_ctor_fn address) {
    return make_native(reinterpret_cast<dl_any_fn>(address));
}

Ref<Murvo_VM_Code> make_native_dtor(dl_dtor_fn address) {
    return make_native(reinterpret_cast<dl_any_fn>(address));
}

}  // namespace murvo
