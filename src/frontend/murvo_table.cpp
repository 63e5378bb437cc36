/*
 * Keeps all bindings in one vector, in the order they were made, and threads those of a bucket
 * together by index, newest first. Entering links a binding in at the head of its chain and
 * popping puts the old head back, so a scope is undone by popping down to its mark. Each bucket
 * must therefore name the newest binding of its chain that is still in the vector. The plain
 * functions forward to these methods.
 */
#include "frontend/murvo_table.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "base/murvo_errmsg.h"

namespace murvo {
namespace {

/// Opens a scope. It is not interned, so no name can be mistaken for it.
const S_Symbol_ marksym{"<mark>"};

}  // namespace

size_t TAB_table_::bucket_of(Key key) const {
    assert(key);
    // The mark is hashed by address even when there is a hash function, which would read it as a
    // key of the caller's own type.
    return (hash_ && key != &marksym ? hash_(key) : reinterpret_cast<uintptr_t>(key)) % buckets_.size();
}

void TAB_table_::enter(Key key, void* value) {
    size_t& head = buckets_[bucket_of(key)];
    // The old head is saved before it moves: if the bucket's newest binding is at 3 and the table
    // holds six, the new one gets `next` 3 and the head becomes 6.
    bindings_.push_back({key, value, head});
    head = bindings_.size() - 1;
}

void* TAB_table_::look(Key key) const {
    for (size_t i = buckets_[bucket_of(key)]; i != kNone; i = bindings_[i].next) {
        const Key bound = bindings_[i].key;
        if (compare_ && bound != &marksym ? compare_(bound, key) : bound == key) return bindings_[i].value;
    }
    return nullptr;
}

TAB_table_::Key TAB_table_::pop() {
    assert(!bindings_.empty());
    const Binding top = bindings_.back();
    bindings_.pop_back();
    // The newest binding of the table is also the newest of its bucket, so `next` is the right
    // head again. The key must still hash as it did when it was entered.
    buckets_[bucket_of(top.key)] = top.next;
    return top.key;
}

void* TAB_table_::topv() const {
    assert(!bindings_.empty());
    return bindings_.back().value;
}

void TAB_table_::dump(const std::function<void(Key, void*)>& show) {
    struct Taken {
        Binding binding;
        size_t below;  ///< How many bindings stayed under it.
    };
    // A loop rather than recursion, since a table may hold more bindings than the stack has room for calls.
    std::vector<Taken> taken;
    while (!bindings_.empty()) {
        taken.push_back({bindings_.back(), bindings_.size() - 1});
        pop();
        show(taken.back().binding.key, taken.back().binding.value);
    }
    // Goes from the oldest to the newest, so each binding returns to its former index.
    for (; !taken.empty(); taken.pop_back()) {
        const auto& [binding, below] = taken.back();
        size_t& head = buckets_[bucket_of(binding.key)];
        assert(bindings_.size() == below && head == binding.next);
        bindings_.push_back(binding);
        head = below;
    }
}

void TAB_table_::beginScope() {
    enter(&marksym, nullptr);
}

void TAB_table_::endScope() {
    while (pop() != &marksym) {
    }
}

TAB_table TAB_empty() {
    return new TAB_table_;
}

TAB_table TAB_empty2(size_t size) {
    return new TAB_table_(size);
}

// Keys that compare as equal must have equal hashes, or `look` searches the wrong bucket; `str_eq`
// needs a hash of the text, not of the address.
TAB_table TAB_empty3(TAB_table_::Compare compare, TAB_table_::Hash hash, size_t size) {
    return new TAB_table_(size, compare, hash);
}

void TAB_enter(TAB_table t, const void* key, void* value) {
    assert(t && key);
    t->enter(key, value);
}

void* TAB_look(TAB_table t, const void* key) {
    assert(t && key);
    return t->look(key);
}

const void* TAB_pop(TAB_table t) {
    assert(t);
    return t->pop();
}

void* TAB_topv(TAB_table t) {
    assert(t);
    return t->topv();
}

void TAB_dump(TAB_table t, const std::function<void(const void*, void*)>& show) {
    assert(t);
    t->dump(show);
}

void TAB_delete(TAB_table t) {
    delete t;
}

void S_beginScope(S_table t) {
    assert(t);
    t->beginScope();
}

void S_endScope(S_table t) {
    assert(t);
    t->endScope();
}

bool str_eq(const void* a, const void* b) {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

void* checked_malloc(size_t size) {
    if (size == 0) return nullptr;
    if (void* memory = std::calloc(size, 1)) return memory;
    EM_error2(0, "out of memory!\n");
    std::exit(1);
}

char* cc_str(std::string_view text) {
    // The extra byte is already zero and ends the string, so an empty text gives a block of one
    // byte, not null.
    auto* copy = static_cast<char*>(checked_malloc(text.size() + 1));
    text.copy(copy, text.size());
    return copy;
}

}  // namespace murvo
