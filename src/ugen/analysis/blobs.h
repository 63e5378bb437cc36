// Reading the analyzers upstream, and filling arrays with results.
#pragma once

#include <algorithm>
#include <optional>
#include <span>

#include "vm/murvo_uana.h"

namespace murvo {

/// The elements of an array, of which a missing one has none.
template <class Element>
std::span<const Element> elements_of(const Murvo_ArrayOf<Element>* array) {
    return array ? std::span<const Element>(array->m_vector) : std::span<const Element>();
}

/// The float values of one of the analyzers that feed `unit`, if it has that many.
inline std::optional<std::span<const double>> incoming_values(const Murvo_UAna& unit, size_t index = 0) {
    const Murvo_UAnaBlobProxy* blob = unit.getIncomingBlob(index);
    if (!blob) return std::nullopt;
    return elements_of(blob->fvals());
}

/// Makes the array a copy of the values.
void copy_into(Murvo_Array8& array, const std::ranges::sized_range auto& values) {
    array.set_size(static_cast<int>(std::ranges::size(values)));
    std::ranges::copy(values, array.m_vector.begin());
}

/// Makes the blob's float values a copy of these, when it has an array for them.
void set_values(const Murvo_UAnaBlobProxy& blob, const std::ranges::sized_range auto& values) {
    if (Murvo_Array8* array = blob.fvals()) copy_into(*array, values);
}

}  // namespace murvo
