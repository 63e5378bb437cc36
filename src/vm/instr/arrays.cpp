/*
 * Carries out array steps on the shred's stack: reading or addressing elements, appending,
 * building literals and allocating nested arrays. Subscripts go through `access`, which follows
 * one cell per dimension and replaces the operands by a value or an address. Allocation checks the
 * sizes, builds the dimensions and, where objects are to be constructed, leaves a worklist of
 * cells that begin_element and end_element fill one by one. A step that fails reports why, ends
 * the shred and returns Flow::Stop.
 */
#include "vm/instr/arrays.h"

#include <span>

#include "base/murvo_errmsg.h"
#include "base/util_string.h"
#include "vm/factory.h"
#include "vm/instr/objects.h"

namespace murvo::instr {
namespace {

/// A guess at what an array or an element object takes, for the allocation limit.
constexpr double kBytesPerObject = 256;

/// Calls `action` with a null pointer of the array class that holds elements of this kind.
template <class Action>
auto with_array_class(Kind kind, Action action) {
    if (kind == Kind::Float) return action(static_cast<Murvo_Array8*>(nullptr));
    if (kind == Kind::Pair) return action(static_cast<Murvo_Array16*>(nullptr));
    return action(static_cast<Murvo_Array4*>(nullptr));
}

Ref<Murvo_Array> new_array(const Murvo_Type& element, uint32_t depth, int size) {
    // Above depth 1 the elements are arrays themselves, whatever the innermost type is.
    const Kind kind = depth > 1 ? Kind::Reference : element.kind();
    return with_array_class(kind, [&]<class Array>(Array*) -> Ref<Murvo_Array> {
        return make_array<Array>(size, element, depth);
    });
}

/// The cell that a subscript names; null after ending the shred. Only `create` adds an absent key.
Slot* find_cell(Murvo_VM_Shred& shred, Murvo_Object* object, Kind kind, Slot subscript, bool is_key,
                bool create) {
    // What a read of an absent key finds: zeros, wide enough for a pair. At an outer level it
    // reads as a null array, so the next subscript raises. Static, because its address outlives
    // the call.
    static Slot absent[2] = {};
    if (is_key && (!object || !subscript.object)) {
        raise_null(shred, "map access");
        return nullptr;
    }
    Slot* cell = with_array_class(kind, [&]<class Array>(Array*) {
        auto* array = static_cast<Array*>(object);
        if (!is_key) return array ? reinterpret_cast<Slot*>(array->addr(load<int>(&subscript))) : nullptr;
        const std::string& key = load<Murvo_String*>(&subscript)->str;
        return create || array->find(key) ? reinterpret_cast<Slot*>(array->addr(key)) : absent;
    });
    if (!cell) raise_bad_element(shred, object, load<int>(&subscript));
    return cell;
}

// The stack holds the array, then its subscripts from the outermost in. Only the last level has
// the instruction's kind and may add a key; the levels before it hold arrays.
Flow access(Registers& r, std::span<const Murvo_Type* const> subscripts) {
    const size_t depth = subscripts.size();
    const auto is_key = [&](size_t level) { return subscripts[level]->kind() == Kind::Reference; };
    Slot* operands = r.sp - 1 - depth;

    Slot* cell = operands;
    Murvo_Object* array = nullptr;
    for (size_t level = 0; level < depth; ++level) {
        const bool last = level + 1 == depth;
        array = cell->object;
        cell = find_cell(*r.shred, array, last ? r.ip->kind : Kind::Reference, operands[1 + level],
                         is_key(level), last && r.ip->flag);
        if (cell) continue;
        // Tells which subscript met the null array: for a[0][3] with a[0] null it prints 1.
        if (!array && depth > 1)
            print_err("[murvo](VM): (array dimension where exception occurred: %zu)\n", level);
        return Flow::Stop;
    }

    // The cell lies in the innermost array, which the outer one may be alone in keeping alive. It
    // needs a count of its own before the operands are released.
    array->add_ref();
    release(operands[0].object);
    for (size_t level = 0; level < depth; ++level) {
        if (is_key(level)) release(operands[1 + level].object);
    }
    r.sp = operands;
    r.ip->flag ? push_address(r, cell) : push_kind(r, r.ip->kind, cell);
    // A value has been pushed by now, so the array can go. An address still points into it, so its
    // release is left to release_after_store.
    r.ip->flag ? release_after_store(r, array) : array->release();
    return Flow::Next;
}

/// The cells of a new array that still need their objects.
struct Worklist : Murvo_Object {
    // Addresses inside the arrays' own storage, so those arrays must not be resized before the
    // last cell is filled.
    std::vector<Slot*> cells;
    size_t next = 0;
};

constexpr const char* kOutOfMemory = "OutOfMemory: while allocating arrays...";

/// Why an array of these sizes cannot be made, or null.
const char* refusal(std::span<const Slot> sizes, Kind kind, bool constructs) {
    // Doubles, since a product of sizes can leave the integer range. Sizes 3 and 4 with objects to
    // construct give 256 for the outer array, 3 * 256 for the inner ones and 12 * 256 for the
    // objects: 4096 bytes.
    double count = 1, bytes = 0;
    for (const Slot& size : sizes) {
        // Below a zero size no arrays are made, so later sizes do not matter, even negative ones.
        if (count == 0) break;
        if (load<int>(&size) < 0) return "NegativeArraySize: while allocating arrays...";
        bytes += count * kBytesPerObject;
        count *= load<int>(&size);
        if (constructs && count > INT32_MAX) return "OverFlow: requested array size too big...";
    }
    bytes += count * (constructs ? kBytesPerObject : slots_of(kind) * kSlotSize);
    return bytes <= kMaxAllocationBytes ? nullptr : kOutOfMemory;
}

/// Builds the array one dimension after the other; what is left to fill at the end are the elements.
Ref<Murvo_Object> build(std::span<const Slot> sizes, const Murvo_Type& element, Worklist* elements) {
    auto depth = static_cast<uint32_t>(sizes.size());
    // The root holds the new array as its one element.
    const Ref<Murvo_Array4> root = make_array<Murvo_Array4>(1, element, depth + 1);
    std::vector<Slot*> cells{root->addr(0)};
    for (const Slot& size : sizes) {
        const bool last = depth == 1;
        // Each round fills the cells of the round before and collects new ones. Sizes 2 and 3 go
        // from one root cell to 2 and then to 6 for the worklist.
        for (Slot* cell : std::exchange(cells, {})) {
            cell->object = new_array(element, depth, load<int>(&size)).leak();
            // Without a worklist the elements may be floats or pairs, and the cast to Murvo_Array4
            // below would be wrong.
            if (last && !elements) continue;
            for (Slot& inner : load<Murvo_Array4*>(cell)->m_vector) cells.push_back(&inner);
        }
        --depth;
    }
    if (elements) elements->cells = std::move(cells);
    return root->addr(0)->object;
}

Flow fail_allocation(Murvo_VM_Shred& shred, const char* reason) {
    print_err("[murvo](VM): %s\n[murvo](VM):     (note: in shred[id=%d:%s])\n", reason, shred.xid,
              shred.name.c_str());
    shred.end();
    return Flow::Stop;
}

}  // namespace

Flow raise_bad_element(Murvo_VM_Shred& shred, const Murvo_Object* array, int index) {
    if (!array) return raise_null(shred, "array access");
    shred.raise("ArrayOutofBounds:", format(", index=[%d]", index));
    return Flow::Stop;
}

Flow access_by_key(Registers& r) {
    // The type's kind is what makes `access` treat the subscript as a key.
    const Murvo_Type* key = &t_string;
    return access(r, {&key, 1});
}

Flow access_nested(Registers& r) {
    return access(r, r.ip->record<Type_List>());
}

Flow append_element(Registers& r) {
    const Kind kind = r.ip->kind;
    Slot* value = r.sp - slots_of(kind);
    if (!value[-1].object) return raise_null(*r.shred, "array append");
    try {
        with_array_class(kind, [&]<class Array>(Array*) {
            load<Array*>(value - 1)->push_back(load<typename Array::value_type>(value));
        });
    } catch (const std::bad_alloc&) {
        return fail_allocation(*r.shred, kOutOfMemory);
    }
    if (kind == Kind::Reference) release(value->object);
    r.sp = value;
    return Flow::Next;
}

Flow make_array_literal(Registers& r) try {
    const Kind kind = r.ip->kind;
    // The literal's elements are of its first element's type, which may be an array type itself.
    const auto& first = r.ip->record<Murvo_Type>();
    // If the first element is an int array of depth 1, the result is an array of depth 2 over int.
    Ref<Murvo_Array> array =
        new_array(first.array_depth ? *first.array_type : first, first.array_depth + 1, r.ip->a);
    r.sp -= r.ip->a * slots_of(kind);
    // References move from the stack into the array with their counts.
    with_array_class(kind, [&]<class Array>(Array*) {
        using Element = typename Array::value_type;
        auto& elements = static_cast<Array&>(*array).m_vector;
        for (size_t i = 0; i < elements.size(); ++i) elements[i] = load<Element>(r.sp + i * kSlots<Element>);
    });
    r.sp++->object = array.leak();
    return Flow::Next;
} catch (const std::bad_alloc&) {
    print_err("[murvo](VM): OutOfMemory: while initializing arrays\n");
    r.shred->end();
    return Flow::Stop;
}

Flow allocate_array(Registers& r) try {
    // A view of the stack itself, so sp may drop only after `build` has read the sizes.
    const std::span<const Slot> sizes(r.sp - r.ip->a, r.sp);
    if (const char* reason = refusal(sizes, r.ip->kind, r.ip->flag)) return fail_allocation(*r.shred, reason);
    Ref<Worklist> worklist = r.ip->flag ? make_ref<Worklist>() : nullptr;
    Ref<Murvo_Object> array = build(sizes, r.ip->record<Murvo_Type>(), worklist.get());
    r.sp -= sizes.size();
    r.sp++->object = array.leak();
    r.sp++->object = worklist.leak();
    return Flow::Next;
} catch (const std::bad_alloc&) {
    return fail_allocation(*r.shred, kOutOfMemory);
}

// `next` moves on only in end_element. For an array of size zero the worklist is empty, and the
// loop ends before any object is made.
Flow begin_element(Registers& r) {
    const Worklist& worklist = *load<Worklist*>(r.sp - 1);
    return worklist.next < worklist.cells.size() ? instantiate(r) : jump(r);
}

Flow end_element(Registers& r) {
    // The finished object lies on top, so the worklist is one slot deeper than in begin_element.
    Worklist& worklist = *load<Worklist*>(r.sp - 2);
    *worklist.cells[worklist.next++] = pop<Slot>(r);
    return jump(r);
}

}  // namespace murvo::instr
