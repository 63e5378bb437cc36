// Interned names: one record for each distinct text, so that names are compared by address.
//
// The table only grows, and belongs to the thread that compiles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace murvo {

struct S_Symbol_ {
    std::string name;
};
using S_Symbol = const S_Symbol_*;

S_Symbol insert_symbol(std::string_view name);

inline const char* S_name(S_Symbol symbol) {
    return symbol->name.c_str();
}

uint32_t str_hash(std::string_view text);

}  // namespace murvo
