#include "vm/murvo_oo.h"

#include "frontend/murvo_type.h"
#include "vm/murvo_code.h"

namespace murvo {

void Murvo_Object::finalize() {
    if (!type_ref) return;
    for (const Murvo_Type* type = type_ref; type; type = type->parent) {
        if (type->has_destructor) type->info->dtor->native<dl_dtor_fn>()(this, nullptr);
    }
    if (!data) return;
    for (const uint32_t offset : type_ref->info->reference_offsets) assign(member(offset), nullptr);
}

}  // namespace murvo
