/*
 * Tears script objects down and spells out the names of their types.
 */
#include "vm/murvo_oo.h"

#include "frontend/murvo_type.h"
#include "vm/murvo_code.h"

namespace murvo {

void Murvo_Object::finalize() {
    if (!type_ref) return;
    // Destructors run from the object's own class up through its parents, before the member
    // references go, so that they can still use them.
    for (const Murvo_Type* type = type_ref; type; type = type->parent) {
        if (type->has_destructor) type->info->dtor->native<dl_dtor_fn>()(this, nullptr);
    }
    if (!data) return;
    for (const uint32_t offset : type_ref->info->reference_offsets) assign(member(offset), nullptr);
}

std::string Murvo_Object::type_name() const {
    return type_ref ? type_ref->str() : "[VOID]";
}

std::string Murvo_Array::type_name() const {
    return element_type ? with_dimensions(element_type->name, depth) : Murvo_Object::type_name();
}

}  // namespace murvo
