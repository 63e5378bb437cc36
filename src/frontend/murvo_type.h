// The records of the type system: types, values, functions and namespaces, and the built-in types.
//
// A record belongs to the context that made it (murvo_env.h), so all pointers here are borrowed. Once its
// compile has been committed a record never changes, and the audio thread reads it without a lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ref.h"
#include "frontend/murvo_scope.h"
#include "frontend/native_shapes.h"

namespace murvo {

class Murvo_VM_Code;
struct Murvo_Func;
struct Murvo_Namespace;
struct a_Class_Def_;
struct a_Func_Def_;

enum te_Type : uint32_t {
    te_int = 0,
    te_float = 3,
    te_time = 5,
    te_dur,
    te_complex,
    te_polar,
    te_string,
    te_thread,
    te_shred,
    te_class,
    te_function,
    te_object,
    te_user,
    te_array,
    te_null,
    te_ugen,
    te_uana,
    te_event,
    te_void,
    te_uanablob = 27,
    te_io,
    te_fileio,
    te_mzout,
    te_mzerr,
};

/// How the machine holds a value. Times and durations are floats; complex and polar values are pairs.
enum class Kind : uint8_t { Void, Int, Float, Pair, Reference };

/// Bytes of one slot: the size of every value but a pair, which takes two.
inline constexpr uint32_t kSlotSize = sizeof(Slot);

/// What makes a class a unit generator. A script's subclass shares its parent's record.
struct Murvo_UGen_Info {
    dl_tick_fn tick = nullptr;
    dl_pmsg_fn pmsg = nullptr;
    dl_orphan_fn orphan = nullptr;
    uint32_t num_ins = 1;
    uint32_t num_outs = 1;
    dl_tock_fn tock = nullptr;
    uint32_t num_ins_ana = 1;
    uint32_t num_outs_ana = 1;
};

struct Murvo_Type {
    explicit Murvo_Type(te_Type type_id = te_null, std::string_view name = {}, Murvo_Type* parent = nullptr,
                        uint32_t size = 0)
        : type_id(type_id), name(name), parent(parent), size(size) {}

    Kind kind() const {
        switch (type_id) {
        case te_void: return Kind::Void;
        case te_int: return Kind::Int;
        case te_float:
        case te_time:
        case te_dur: return Kind::Float;
        case te_complex:
        case te_polar: return Kind::Pair;
        default: return Kind::Reference;
        }
    }

    /// The name, with "[]" for each array dimension.
    std::string str() const;
    /// Becomes the same type as `source`, without its unit-generator record and its constructor flags.
    void copy(const Murvo_Type& source);
    /// Becomes a void without members.
    void reset();

    te_Type type_id;
    /// An array type carries the name of its element type.
    std::string name;
    Murvo_Type* parent;
    /// Bytes of one value in a variable or on a stack.
    uint32_t size;
    Murvo_Namespace* owner = nullptr;
    /// Of an array, the type that is left when every dimension has been subscripted. In the type of a class's
    /// name, the class.
    Murvo_Type* array_type = nullptr;
    uint32_t array_depth = 0;
    /// Bytes of an object's member variables, the inherited ones included.
    uint32_t object_size = 0;
    /// The members; null for a type that has none.
    Murvo_Namespace* info = nullptr;
    /// The function of a function type.
    Murvo_Func* func = nullptr;
    a_Class_Def_* def = nullptr;
    Murvo_UGen_Info* ugen_info = nullptr;
    /// The binding layer's tag for the C++ state of a native class.
    const void* native_state = nullptr;
    bool is_copy = false;
    /// False from a class's discovery until its body has been checked.
    bool is_complete = true;
    bool has_constructor = false;
    bool has_destructor = false;
};

/// What a name in an expression stands for.
enum class NameMeaning : uint8_t {
    Variable,
    Function,
    Class,
    IntConstant,
    FloatConstant,
    Now,
    This,
    Me,
    Maybe,
    Null,
    Dac,
    Adc,
    Blackhole,
    Mzout,
    Mzerr,
};

/// Something named: a variable, an argument, a constant, a function or a class.
struct Murvo_Value {
    Murvo_Value(Murvo_Type* type, std::string_view name) : type(type), name(name) {}

    Murvo_Type* type;
    std::string name;
    NameMeaning meaning = NameMeaning::Variable;
    /// In bytes: of a member in its object, of a static in its class's data, of a local in its frame.
    uint32_t offset = 0;
    /// The storage of a built-in constant or of a native class's static variable.
    Slot* addr = nullptr;
    bool is_const = false;
    bool is_member = false;
    bool is_static = false;
    /// Declared outside every class and function, in a block or not.
    bool is_top_level = false;
    /// False while the checker has not yet reached the declaration.
    bool decl_checked = true;
    Murvo_Namespace* owner = nullptr;
    /// The class in whose body it is declared; null for the locals of a function.
    Murvo_Type* owner_class = nullptr;
    Murvo_Func* func_ref = nullptr;
    /// How many further functions share this one's name in its namespace.
    uint32_t overload_count = 0;
};

struct Murvo_Func {
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    /// "name@overload@namespace"; an override takes that of the function it overrides.
    std::string name;
    a_Func_Def_* def = nullptr;
    Murvo_Type* ret_type = nullptr;
    /// Without `this`.
    std::vector<Murvo_Value*> args;
    Ref<Murvo_VM_Code> code;
    bool is_member = false;
    bool is_native = false;
    /// A member function's place in the method table.
    uint32_t vt_index = kNoSlot;
    Murvo_Value* value = nullptr;
    /// The overloads are chained in the order first, newest, ..., second.
    Murvo_Func* next = nullptr;
    /// The function of the same name in the nearest ancestor that has one.
    Murvo_Value* parent_value = nullptr;
};

struct Murvo_VTable {
    std::vector<Murvo_Func*> funcs;
};

/// What is declared in one place: globally, in a file or in a class.
struct Murvo_Namespace {
    Murvo_Type* lookup_type(S_Symbol name, Climb climb) const;
    Murvo_Value* lookup_value(S_Symbol name, Climb climb) const;
    Murvo_Func* lookup_func(S_Symbol name, Climb climb) const;
    Murvo_Type* lookup_type(std::string_view name, Climb climb) const;
    Murvo_Value* lookup_value(std::string_view name, Climb climb) const;
    Murvo_Func* lookup_func(std::string_view name, Climb climb) const;

    void commit();
    void rollback();

    // Pending entries are not listed.
    std::vector<Murvo_Type*> get_types() const { return type_scope.committed(); }
    std::vector<Murvo_Value*> get_values() const { return value_scope.committed(); }
    std::vector<Murvo_Func*> get_funcs() const { return func_scope.committed(); }

    Murvo_Scope<Murvo_Type> type_scope;
    Murvo_Scope<Murvo_Value> value_scope;
    Murvo_Scope<Murvo_Func> func_scope;
    Murvo_VTable obj_v_table;
    /// Byte offsets of the member variables that hold references, the inherited ones included.
    std::vector<uint32_t> reference_offsets;
    /// The static variables. The checker counts their bytes and the emitter allocates them.
    std::vector<Slot> class_data;
    uint32_t class_data_size = 0;
    std::string name;
    /// Of a class, what initialises a new object; of a file, its top-level code.
    Ref<Murvo_VM_Code> pre_ctor;
    Ref<Murvo_VM_Code> dtor;
    Murvo_Namespace* parent = nullptr;
    /// Where the next member variable goes, in bytes.
    uint32_t offset = 0;
};

/// A type's name with "[]" for each of `depth` array dimensions.
std::string with_dimensions(std::string_view name, uint32_t depth);

extern Murvo_Type t_void, t_int, t_float, t_time, t_dur, t_complex, t_polar, t_null, t_function, t_object,
    t_array, t_string, t_event, t_ugen, t_uana, t_uanablob, t_shred, t_io, t_fileio, t_mzout, t_mzerr,
    t_thread, t_class;

/// The classes of `dac` and `adc`; null until the module of the basic unit generators has declared them.
inline Murvo_Type* g_t_dac = nullptr;
inline Murvo_Type* g_t_adc = nullptr;

/// Types are compared by what they describe: every declaration of an `int[]` makes a record of its own.
bool operator==(const Murvo_Type& a, const Murvo_Type& b);
/// Whether an `a` can stand for a `b`. The null type can stand for every class.
bool operator<=(const Murvo_Type& a, const Murvo_Type& b);

inline bool equals(const Murvo_Type* a, const Murvo_Type* b) {
    return *a == *b;
}
inline bool isa(const Murvo_Type* a, const Murvo_Type* b) {
    return *a <= *b;
}

/// The nearest type that both can stand for, or null.
Murvo_Type* type_engine_find_common_anc(Murvo_Type* a, Murvo_Type* b);

bool type_engine_check_primitive(const Murvo_Type* type);
inline bool isprim(const Murvo_Type* type) {
    return type_engine_check_primitive(type);
}
/// Everything that is not primitive, void included.
inline bool isobj(const Murvo_Type* type) {
    return !isprim(type);
}
inline bool isfunc(const Murvo_Type* type) {
    return type->type_id == te_function;
}

/// A member of the class or of its ancestors, or null.
Murvo_Value* type_engine_find_value(const Murvo_Type* type, S_Symbol name);
Murvo_Value* type_engine_find_value(const Murvo_Type* type, std::string_view name);

}  // namespace murvo
