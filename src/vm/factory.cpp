/*
 * Builds objects in two stages: an engine class is chosen and allocated, then `initialize_object`
 * gives it the members, method table and type of its language class. `construct_native` adds a
 * third stage, the native constructors, which may rely on the first two. Strings and arrays skip
 * the choice of class, as theirs is known, and go straight to `initialize_object`. Unit generators
 * take a detour through `initialize_ugen`, which calls back into `initialize_object` for their
 * channels.
 */
#include "vm/factory.h"

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "frontend/murvo_type.h"
#include "vm/io_file.h"
#include "vm/murvo_code.h"
#include "vm/murvo_event.h"
#include "vm/murvo_io.h"
#include "vm/murvo_shred.h"
#include "vm/murvo_uana.h"

namespace murvo {
namespace {

/// The nearest built-in ancestor decides which engine class an object needs.
Murvo_Object* new_engine_object(const Murvo_Type& type) {
    // The walk starts at the type itself, so the most derived match wins. A type with no match
    // gets a plain `Murvo_Object`.
    for (const Murvo_Type* ancestor = &type; ancestor; ancestor = ancestor->parent) {
        if (ancestor == &t_uana) return new Murvo_UAna;
        if (ancestor == &t_ugen) return new Murvo_UGen;
        if (ancestor == &t_event) return new Murvo_Event;
        if (ancestor == &t_string) return new Murvo_String;
        if (ancestor == &t_shred) return new Murvo_VM_Shred;
        if (ancestor == &t_fileio) return new Murvo_IO_File;
        if (ancestor == &t_io) return new Murvo_IO;
    }
    return new Murvo_Object;
}

void initialize_ugen(Murvo_UGen& ugen, const Murvo_UGen_Info& info) {
    ugen.tick = info.tick;
    ugen.pmsg = info.pmsg;
    ugen.alloc_multi_chan(info.num_ins, info.num_outs);
    // The flag guards the cast, which is valid only for an object made as a `Murvo_UAna`.
    if (ugen.m_is_uana) static_cast<Murvo_UAna&>(ugen).tock = info.tock;
    // Channels are set up as plain `t_ugen`, whatever the class of their owner.
    for (const Ref<Murvo_UGen>& channel : ugen.m_multi_chan) initialize_object(*channel, t_ugen);
}

void run_native_constructors(Murvo_Object& object, const Murvo_Type& type, Murvo_VM_Shred* shred) {
    // Parents go first, so a constructor finds the work of its ancestors done.
    if (type.parent) run_native_constructors(object, *type.parent, shred);
    if (type.has_constructor) type.info->pre_ctor->native<dl_ctor_fn>()(&object, nullptr, shred);
}

}  // namespace

void initialize_object(Murvo_Object& object, const Murvo_Type& type) {
    // `object_size` is in bytes. `make_unique` zeroes the slots, so members start as 0 or null.
    if (type.object_size) object.data = std::make_unique<Slot[]>(type.object_size / sizeof(Slot));
    // The object points into the type's own table, so that table must outlive it and stay where it
    // is.
    object.vtable = type.info->obj_v_table.funcs.data();
    object.type_ref = &type;
    // The cast relies on `new_engine_object` having found a unit generator among the ancestors of
    // a type with `ugen_info`.
    if (type.ugen_info) initialize_ugen(static_cast<Murvo_UGen&>(object), *type.ugen_info);
    if (EM_logs(LOG_ALL)) Murvo_VM_Alloc::add_object(&object);
}

Ref<Murvo_Object> instantiate_and_initialize_object(const Murvo_Type& type, Murvo_VM_Shred* shred) {
    try {
        Ref<Murvo_Object> object = new_engine_object(type);
        initialize_object(*object, type);
        if (type.ugen_info && shred) {
            auto& ugen = static_cast<Murvo_UGen&>(*object);
            shred->add(ugen);
            // Channels are units of their own, so the shred is given each of them as well as their
            // owner.
            for (const Ref<Murvo_UGen>& channel : ugen.m_multi_chan) shred->add(*channel);
        }
        return object;
    } catch (const std::bad_alloc&) {
        print_err("[murvo](VM): OutOfMemory: while instantiating object '%s'\n", type.str().c_str());
        return nullptr;
    }
}

Ref<Murvo_Object> construct_native(const Murvo_Type& type, Murvo_VM_Shred* shred) {
    Ref<Murvo_Object> object = instantiate_and_initialize_object(type, shred);
    // Turns the null of the call above into an exception, so callers here never receive null.
    if (!object) throw std::bad_alloc();
    run_native_constructors(*object, type, shred);
    return object;
}

Ref<Murvo_String> make_string(std::string text) {
    Ref<Murvo_String> string = make_ref<Murvo_String>();
    initialize_object(*string, t_string);
    string->str = std::move(text);
    return string;
}

bool holds_references(const Murvo_Type& element, uint32_t depth) {
    // An array of ints with `depth` 2 holds references, since its elements are rows; with `depth`
    // 1 it does not.
    return depth > 1 || element.kind() == Kind::Reference;
}

void initialize_array(Murvo_Array& array, const Murvo_Type& element, uint32_t depth) {
    initialize_object(array, t_array);
    array.element_type = &element;
    array.depth = depth;
}

std::string describe(const Murvo_Object& object) {
    return format("%s:%lx", object.type_name().c_str(), reinterpret_cast<unsigned long>(&object));
}

}  // namespace murvo
