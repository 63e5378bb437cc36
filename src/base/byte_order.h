// Numbers of fixed width and byte order, for file and wire formats.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace murvo {

template <class Number>
Number load_bytes(const void* from, std::endian order) {
    std::array<unsigned char, sizeof(Number)> bytes;
    std::memcpy(bytes.data(), from, bytes.size());
    if (order != std::endian::native) std::ranges::reverse(bytes);
    return std::bit_cast<Number>(bytes);
}

template <class Number>
void store_bytes(void* to, Number value, std::endian order) {
    auto bytes = std::bit_cast<std::array<unsigned char, sizeof(Number)>>(value);
    if (order != std::endian::native) std::ranges::reverse(bytes);
    std::memcpy(to, bytes.data(), bytes.size());
}

}  // namespace murvo
