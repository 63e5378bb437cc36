// The object factory: makes the right engine class for a type of the language.
#pragma once

#include "vm/murvo_oo.h"

namespace murvo {

/// Gives a freshly constructed object its class: method table, zeroed members and, for a unit generator,
/// its tick and channels.
void initialize_object(Murvo_Object& object, const Murvo_Type& type);

/// A new object whose constructors have not run. A unit generator belongs to `shred`, which may be null.
/// Prints a line and returns null when memory has run out.
Ref<Murvo_Object> instantiate_and_initialize_object(const Murvo_Type& type, Murvo_VM_Shred* shred);

/// A new object of a native class, with the constructors of its whole ancestry run.
/// Throws `std::bad_alloc` when memory has run out, as do the functions below.
Ref<Murvo_Object> construct_native(const Murvo_Type& type, Murvo_VM_Shred* shred);

Ref<Murvo_String> make_string(std::string text);

/// Whether the elements of such an array are references: objects, or the rows of more dimensions.
bool holds_references(const Murvo_Type& element, uint32_t depth);
void initialize_array(Murvo_Array& array, const Murvo_Type& element, uint32_t depth);

/// A new array of `size` elements of type `element`, or of `depth` dimensions, whose rows are put in later.
template <class Array>
Ref<Array> make_array(int size, const Murvo_Type& element, uint32_t depth = 1) {
    Ref<Array> array = make_ref<Array>(size, holds_references(element, depth));
    initialize_array(*array, element, depth);
    return array;
}

/// What `Object.toString` says: the name of the object's type and its address.
std::string describe(const Murvo_Object& object);

}  // namespace murvo
