// A hash table whose bindings form a stack, so that whole scopes of them can be undone; and zeroed memory.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "frontend/murvo_symbol.h"

namespace murvo {

/// The newest binding of a key hides the older ones. Keys and values are borrowed, and no key is null.
class TAB_table_ {
public:
    using Key = const void*;
    using Compare = bool (*)(Key, Key);
    using Hash = size_t (*)(Key);
    static constexpr size_t kDefaultSize = 65437;

    /// Without the functions, keys are compared and hashed by address.
    explicit TAB_table_(size_t size = kDefaultSize, Compare compare = nullptr, Hash hash = nullptr)
        : buckets_(size, kNone), compare_(compare), hash_(hash) {}

    void enter(Key key, void* value);
    /// Null when the key is not bound.
    void* look(Key key) const;
    /// Removes the newest binding and returns its key.
    Key pop();
    /// The value of the newest binding.
    void* topv() const;
    /// Shows every binding, newest first.
    void dump(const std::function<void(Key, void*)>& show) const;

    void beginScope();
    /// Undoes every binding made since the matching `beginScope`.
    void endScope();

private:
    static constexpr size_t kNone = SIZE_MAX;

    struct Binding {
        Key key;
        void* value;
        size_t next;  ///< The next older binding of the same bucket.
    };

    size_t bucket_of(Key key) const;

    std::vector<Binding> bindings_;
    std::vector<size_t> buckets_;
    Compare compare_;
    Hash hash_;
};

// For a table keyed by symbols, given the texts of the names.
inline void S_enter2(TAB_table_& table, std::string_view name, void* value) {
    table.enter(insert_symbol(name), value);
}
inline void* S_look2(const TAB_table_& table, std::string_view name) {
    return table.look(insert_symbol(name));
}

/// For a table keyed by C strings.
bool str_eq(const void* a, const void* b);

/// Zeroed memory, to be given back with `free`; null for size 0. Ends the process when there is none.
void* checked_malloc(size_t size);
/// A copy of the text in such memory.
char* cc_str(std::string_view text);

struct U_boolList_ {
    bool head;
    std::unique_ptr<U_boolList_> tail;
};

inline std::unique_ptr<U_boolList_> U_BoolList(bool head, std::unique_ptr<U_boolList_> tail) {
    return std::make_unique<U_boolList_>(U_boolList_{head, std::move(tail)});
}

}  // namespace murvo
