// Reading the analyzers upstream, and filling arrays with results.
#pragma once

#include <algorithm>
#include <optional>
#include <span>

#include "vm/murvo_uana.h"

namespace murvo {

/// The float values of one of the analyzers that feed `unit`, if it has that many.
inline std::optional<std::span<const double>> incoming_values(const Murvo_UAna& unit, size_t index = 0) {
    const Murvo_UAnaBlobProxy* blob = unit.getIncomingBlob(index);
    if (!blob) return std::nullopt;
    return blob->fvals().m_vector;
}

/// Makes the array a copy of the values.
void copy_into(Murvo_Array8& array, const std::ranges::sized_range auto& values) {
    array.set_size(static_cast<int>(std::ranges::size(values)));
    std::ranges::copy(values, array.m_vector.begin());
}

}  // namespace murvo
