// Steps that make, index and extend arrays.
#pragma once

#include "vm/instr/step.h"

namespace murvo::instr {

/// Says why [array][index] names no element.
[[gnu::cold]] Flow raise_bad_element(Murvo_VM_Shred& shred, const Murvo_Object* array, int index);

/// Calls `use` with the element that [array][index] names, both having been popped.
template <class Array, class Use>
STEP Flow with_element(Registers& r, Use use) {
    auto* array = load<Array*>(r.sp - 2);
    const int index = load<int>(r.sp - 1);
    if (!array || static_cast<uint32_t>(index) >= array->m_vector.size()) [[unlikely]] {
        save(r);
        return raise_bad_element(*r.shred, array, index);
    }
    r.sp -= 2;
    use(array, array->m_vector[static_cast<uint32_t>(index)]);
    return Flow::Next;
}

template <class Array, class T>
STEP Flow read_element(Registers& r) {
    return with_element<Array>(
        r, [&r](Array * array, auto element) __attribute__((always_inline)) {
            if constexpr (std::is_pointer_v<T>) {
                push(r, element.object);
            } else {
                push(r, element);
            }
            array->release();
        });
}

template <class Array>
STEP Flow address_element(Registers& r) {
    return with_element<Array>(
        r, [&r](Array * array, auto& element) __attribute__((always_inline)) {
            release_after_store(r, array);
            push_address(r, &element);
        });
}

/// [array][key] to an element of the map side, or with `flag` to its address.
Flow access_by_key(Registers& r);
/// The same with `a` subscripts, each an index or a key as the operand's list of types says.
Flow access_nested(Registers& r);
/// [array][value] to [array].
Flow append_element(Registers& r);
/// The `a` topmost values to an array of them.
Flow make_array_literal(Registers& r);

/// The `a` topmost sizes to [array][worklist]. With `flag` the worklist names the elements to construct.
Flow allocate_array(Registers& r);
/// Pushes the object for the worklist's next element, or jumps out of the loop.
Flow begin_element(Registers& r);
/// Stores the constructed object and jumps back.
Flow end_element(Registers& r);

}  // namespace murvo::instr
