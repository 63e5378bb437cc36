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
    return (hash_ && key != &marksym ? hash_(key) : reinterpret_cast<uintptr_t>(key)) % buckets_.size();
}

void TAB_table_::enter(Key key, void* value) {
    size_t& head = buckets_[bucket_of(key)];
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
    buckets_[bucket_of(top.key)] = top.next;
    return top.key;
}

void* TAB_table_::topv() const {
    assert(!bindings_.empty());
    return bindings_.back().value;
}

void TAB_table_::dump(const std::function<void(Key, void*)>& show) const {
    for (size_t i = bindings_.size(); i-- > 0;) show(bindings_[i].key, bindings_[i].value);
}

void TAB_table_::beginScope() {
    enter(&marksym, nullptr);
}

void TAB_table_::endScope() {
    while (pop() != &marksym) {
    }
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
    auto* copy = static_cast<char*>(checked_malloc(text.size() + 1));
    text.copy(copy, text.size());
    return copy;
}

}  // namespace murvo
