#include "frontend/murvo_symbol.h"

#include <array>
#include <forward_list>

namespace murvo {

uint32_t str_hash(std::string_view text) {
    uint32_t hash = 0;
    for (const char c : text) hash = hash * 65599 + static_cast<signed char>(c);
    return hash;
}

S_Symbol insert_symbol(std::string_view name) {
    using Buckets = std::array<std::forward_list<S_Symbol_>, 65347>;
    // Never destroyed: a compile may still be running when the host exits.
    static Buckets& hashtable = *new Buckets;

    auto& bucket = hashtable[str_hash(name) % hashtable.size()];
    for (const S_Symbol_& symbol : bucket) {
        if (symbol.name == name) return &symbol;
    }
    bucket.push_front({std::string(name)});
    return &bucket.front();
}

}  // namespace murvo
