// Typed access to the cells of the stacks, of variables and of objects.
#pragma once

#include <type_traits>

#include "frontend/native_shapes.h"

namespace murvo {

template <class T>
inline constexpr bool kIsPair = std::is_same_v<T, Complex> || std::is_same_v<T, Polar>;

/// How many slots a value takes.
template <class T>
inline constexpr int kSlots = kIsPair<T> ? 2 : 1;

template <class T>
[[gnu::always_inline]] inline T load(const Slot* from) {
    if constexpr (kIsPair<T>) {
        return {from[0].real, from[1].real};
    } else if constexpr (std::is_same_v<T, Slot>) {
        return *from;
    } else if constexpr (std::is_pointer_v<T>) {
        return static_cast<T>(from->object);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(from->real);
    } else {
        return static_cast<T>(static_cast<int32_t>(from->bits));
    }
}

template <class T>
[[gnu::always_inline]] inline void store(Slot* to, T value) {
    if constexpr (kIsPair<T>) {
        const auto [first, second] = value;
        to[0].real = first;
        to[1].real = second;
    } else if constexpr (std::is_same_v<T, Slot>) {
        *to = value;
    } else if constexpr (std::is_pointer_v<T>) {
        to->object = value;
    } else if constexpr (std::is_floating_point_v<T>) {
        to->real = value;
    } else {
        // The whole slot is written: copying it right after a narrower store would stall the processor.
        to->bits = static_cast<uint32_t>(value);
    }
}

}  // namespace murvo
