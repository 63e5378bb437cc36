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
    /// Shows every binding, newest first. Each is shown while it and the newer ones are taken off, so the
    /// show function finds what they hid; it must leave the table as it found it.
    void dump(const std::function<void(Key, void*)>& show);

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

// The table as a handle, for code written against plain functions. A handle comes from `TAB_empty` or its
// kin and is freed by `TAB_delete`, which leaves keys and values alone. A null handle or key stops the
// process.
using TAB_table = TAB_table_*;

TAB_table TAB_empty();
TAB_table TAB_empty2(size_t size);
TAB_table TAB_empty3(TAB_table_::Compare compare, TAB_table_::Hash hash, size_t size);
void TAB_enter(TAB_table t, const void* key, void* value);
void* TAB_look(TAB_table t, const void* key);
const void* TAB_pop(TAB_table t);
void* TAB_topv(TAB_table t);
void TAB_dump(TAB_table t, const std::function<void(const void*, void*)>& show);
void TAB_delete(TAB_table t);

// A table keyed by symbols: the same operations, and scopes.
using S_table = TAB_table;

inline S_table S_empty() {
    return TAB_empty();
}
inline S_table S_empty2(size_t size) {
    return TAB_empty2(size);
}
inline void S_enter(S_table t, S_Symbol symbol, void* value) {
    TAB_enter(t, symbol, value);
}
inline void* S_look(S_table t, S_Symbol symbol) {
    return TAB_look(t, symbol);
}
// Given the texts of the names.
inline void S_enter2(S_table t, std::string_view name, void* value) {
    S_enter(t, insert_symbol(name), value);
}
inline void* S_look2(S_table t, std::string_view name) {
    return S_look(t, insert_symbol(name));
}
/// Binds the scope mark, a symbol of its own named "<mark>", to null.
void S_beginScope(S_table t);
/// Pops bindings up to and including the newest scope mark.
void S_endScope(S_table t);
inline S_Symbol S_pop(S_table t) {
    return static_cast<S_Symbol>(TAB_pop(t));
}
inline void S_dump(S_table t, const std::function<void(S_Symbol, void*)>& show) {
    TAB_dump(t, [&](const void* key, void* value) { show(static_cast<S_Symbol>(key), value); });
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
