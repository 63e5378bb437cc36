/*
 * Defines the built-in types and the rules by which types are compared, converted and searched for
 * members. Subtyping follows the `parent` links and rests on equality at each step; the common
 * ancestor is found with the subtype test in both directions. Member searches follow the same
 * links but look into each type's namespace, while namespace searches can go outward through
 * enclosing namespaces. Names given as text are interned first, since the scopes are searched by
 * symbol.
 */
#include "frontend/murvo_type.h"

#include "base/murvo_errmsg.h"

namespace murvo {

Murvo_Type t_void(te_void, "void", nullptr, 0);
Murvo_Type t_int(te_int, "int", nullptr, kSlotSize);
Murvo_Type t_float(te_float, "float", nullptr, kSlotSize);
Murvo_Type t_time(te_time, "time", nullptr, kSlotSize);
Murvo_Type t_dur(te_dur, "dur", nullptr, kSlotSize);
Murvo_Type t_complex(te_complex, "complex", nullptr, 2 * kSlotSize);
Murvo_Type t_polar(te_polar, "polar", nullptr, 2 * kSlotSize);
Murvo_Type t_null(te_null, "@null", nullptr, kSlotSize);
// `t_object` is defined further down, but only its address is stored here, so the order of
// construction does not matter.
Murvo_Type t_function(te_function, "@function", &t_object, kSlotSize);
Murvo_Type t_object(te_object, "Object", nullptr, kSlotSize);
Murvo_Type t_array(te_array, "@array", &t_object, kSlotSize);
Murvo_Type t_string(te_string, "string", &t_object, kSlotSize);
Murvo_Type t_event(te_event, "Event", &t_object, kSlotSize);
Murvo_Type t_ugen(te_ugen, "UGen", &t_object, kSlotSize);
Murvo_Type t_uana(te_uana, "UAna", &t_ugen, kSlotSize);
Murvo_Type t_uanablob(te_uanablob, "UAnaBlob", &t_object, kSlotSize);
Murvo_Type t_shred(te_shred, "Shred", &t_object, kSlotSize);
Murvo_Type t_io(te_io, "IO", &t_object, kSlotSize);
Murvo_Type t_fileio(te_fileio, "FileIO", &t_io, kSlotSize);
Murvo_Type t_mzout(te_mzout, "StdOut", &t_io, kSlotSize);
Murvo_Type t_mzerr(te_mzerr, "StdErr", &t_io, kSlotSize);
Murvo_Type t_thread(te_thread, "Thread", &t_object, kSlotSize);
Murvo_Type t_class(te_class, "Class", &t_object, kSlotSize);

std::string with_dimensions(std::string_view name, uint32_t depth) {
    std::string text(name);
    for (uint32_t i = 0; i < depth; ++i) text += "[]";
    return text;
}

std::string Murvo_Type::str() const {
    return with_dimensions(name, array_depth);
}

// The copy is shallow: both records then share the namespace, the function and the definition.
// Fields not assigned here, such as `native_state` and `is_complete`, keep what this record had.
void Murvo_Type::copy(const Murvo_Type& source) {
    type_id = source.type_id;
    name = source.name;
    parent = source.parent;
    size = source.size;
    owner = source.owner;
    array_type = source.array_type;
    array_depth = source.array_depth;
    object_size = source.object_size;
    info = source.info;
    func = source.func;
    def = source.def;
    is_copy = true;
}

// The name and the parent stay, yet the record now equals `t_void`, because equality looks at
// names only for user classes.
void Murvo_Type::reset() {
    type_id = te_void;
    size = array_depth = object_size = 0;
    info = nullptr;
    is_copy = false;
}

bool operator==(const Murvo_Type& a, const Murvo_Type& b) {
    if (&a == &b) return true;
    if (a.type_id != b.type_id || a.array_depth != b.array_depth) return false;
    // Element types must be equal, not merely convertible. Two separate records of `int[]` match
    // through `t_int`; `int[]` and `int[][]` have already failed on depth.
    if (a.array_depth > 0) return *a.array_type == *b.array_type;
    // Built-in types are settled by their id alone, so any two function types are equal. Classes
    // of the same name in different namespaces differ.
    return a.type_id != te_user || (a.owner == b.owner && a.name == b.name);
}

bool operator<=(const Murvo_Type& a, const Murvo_Type& b) {
    for (const Murvo_Type* type = &a; type; type = type->parent) {
        if (*type == b) return true;
    }
    // The recursion ends at once for a class, whose parents lead to `t_object`; for `t_int` it
    // gives false, so null cannot stand for an int.
    return a.type_id == te_null && b <= t_object;
}

Murvo_Type* type_engine_find_common_anc(Murvo_Type* a, Murvo_Type* b) {
    // Needed for a null type as `a`: it has no parent to climb to, so with a string as `b` the
    // loop below would end in null. For UAna and Shred the loop climbs through UGen to Object.
    if (isa(a, b)) return b;
    while (a && !isa(b, a)) a = a->parent;
    return a;
}

bool type_engine_check_primitive(const Murvo_Type* type) {
    return type->kind() != Kind::Void && type->kind() != Kind::Reference;
}

Murvo_Value* type_engine_find_value(const Murvo_Type* type, S_Symbol name) {
    // A subclass is searched before its parent, so its member hides an inherited one. The walk
    // ends at the first type without a namespace, even if that type has a parent.
    for (; type && type->info; type = type->parent) {
        if (Murvo_Value* value = type->info->lookup_value(name, Climb::Members)) return value;
    }
    return nullptr;
}

Murvo_Value* type_engine_find_value(const Murvo_Type* type, std::string_view name) {
    return type_engine_find_value(type, insert_symbol(name));
}

namespace {

template <class Record>
Record* lookup(const Murvo_Namespace* nspc, Murvo_Scope<Record> Murvo_Namespace::*scope, S_Symbol name,
               Climb climb) {
    // `scope` selects which of the three scopes is read. Without `Climb::Outward` the loop runs
    // once.
    for (; nspc; nspc = climb == Climb::Outward ? nspc->parent : nullptr) {
        if (Record* entry = (nspc->*scope).lookup(name, climb)) return entry;
    }
    return nullptr;
}

}  // namespace

Murvo_Type* Murvo_Namespace::lookup_type(S_Symbol name, Climb climb) const {
    return lookup(this, &Murvo_Namespace::type_scope, name, climb);
}

Murvo_Value* Murvo_Namespace::lookup_value(S_Symbol name, Climb climb) const {
    return lookup(this, &Murvo_Namespace::value_scope, name, climb);
}

Murvo_Func* Murvo_Namespace::lookup_func(S_Symbol name, Climb climb) const {
    return lookup(this, &Murvo_Namespace::func_scope, name, climb);
}

Murvo_Type* Murvo_Namespace::lookup_type(std::string_view name, Climb climb) const {
    return lookup_type(insert_symbol(name), climb);
}

Murvo_Value* Murvo_Namespace::lookup_value(std::string_view name, Climb climb) const {
    return lookup_value(insert_symbol(name), climb);
}

Murvo_Func* Murvo_Namespace::lookup_func(std::string_view name, Climb climb) const {
    return lookup_func(insert_symbol(name), climb);
}

void Murvo_Namespace::commit() {
    EM_log(LOG_FINER, "committing namespace: '%s'...", name.c_str());
    // The three scopes have to be settled together, since a declaration can have entries in more
    // than one of them.
    type_scope.commit();
    value_scope.commit();
    func_scope.commit();
}

void Murvo_Namespace::rollback() {
    EM_log(LOG_FINER, "rolling back namespace: '%s'...", name.c_str());
    type_scope.rollback();
    value_scope.rollback();
    func_scope.rollback();
}

}  // namespace murvo
