// What the sending and the receiving side of Open Sound Control 1.0 agree on.
//
// A message is an address, a type-tag string (',' and a letter for each argument) and the arguments. A bundle
// is "#bundle", a time tag and any number of elements, each a size and then a message or another bundle.
// Numbers are big-endian, and strings and blobs are padded with NULs to whole words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murvo {

inline constexpr size_t kOscWord = 4;
/// "#bundle" with its NUL, and the two words of the time tag.
inline constexpr size_t kOscBundleHeader = 16;

/// The buffer asked for each socket. The system's default holds a few hundred messages, which one burst
/// outruns. It grants what it can of this.
inline constexpr int kOscSocketBytes = 4 << 20;

constexpr size_t osc_padded(size_t bytes) {
    return (bytes + kOscWord - 1) / kOscWord * kOscWord;
}

/// How scripts name a kind of message: the address, then the type letters, set off by any commas and blanks.
struct OSC_Spec {
    std::string_view address;
    std::string_view types;
};

inline OSC_Spec split_osc_spec(std::string_view spec) {
    const size_t separator = spec.find_first_of(", ");
    if (separator == spec.npos) return {spec, {}};
    return {spec.substr(0, separator), spec.substr(separator + 1)};
}

inline std::string osc_type_letters(std::string_view types) {
    std::string letters(types);
    std::erase_if(letters, [](char c) { return c == ',' || c == ' '; });
    return letters;
}

}  // namespace murvo
