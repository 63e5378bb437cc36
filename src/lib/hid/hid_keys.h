// The characters of a keyboard's keys, by usage code.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace murvo {

inline constexpr std::array<char, 256> g_hid_key_table = [] {
    std::array<char, 256> table{};
    const auto from = [&](int usage, std::string_view keys) { std::ranges::copy(keys, &table[usage]); };
    from(4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
    from(40, "\n\x1B\b\t -=[]\\#;'`,./");
    // The keypad.
    from(84, "/*-+\n1234567890.\\");
    from(103, "=");
    from(133, ",=");
    return table;
}();

/// 0 for a key without a character, -1 for what is no key.
constexpr int Hid_hwkey_to_ascii(unsigned usage) {
    return usage < g_hid_key_table.size() ? g_hid_key_table[usage] : -1;
}

}  // namespace murvo
