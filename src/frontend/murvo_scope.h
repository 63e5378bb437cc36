// The names of one kind that a namespace holds, block by block.
#pragma once

#include <cassert>
#include <map>
#include <string_view>
#include <vector>

#include "frontend/murvo_symbol.h"

namespace murvo {

/// How far a lookup reaches.
enum class Climb {
    Members = -1,  ///< The namespace's own level, whatever blocks are open.
    Block = 0,     ///< The innermost open block.
    Outward = 1,   ///< Every open block from the innermost, then the enclosing namespaces.
};

/// A stack of symbol maps that owns none of its entries. What is added at the outermost level stays pending
/// until it is committed or rolled back: this is how a failed compile leaves no name behind.
template <class Record>
class Murvo_Scope {
public:
    void push() { blocks_.emplace_back(); }
    void pop() {
        assert(!blocks_.empty());
        blocks_.pop_back();
    }

    void add(S_Symbol name, Record* entry) { (blocks_.empty() ? pending_ : blocks_.back())[name] = entry; }
    void add(std::string_view name, Record* entry) { add(insert_symbol(name), entry); }

    Record* lookup(S_Symbol name, Climb climb) const {
        if (climb == Climb::Block && !blocks_.empty()) return find(blocks_.back(), name);
        if (climb == Climb::Outward) {
            for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
                if (Record* entry = find(*block, name)) return entry;
            }
        }
        Record* entry = find(committed_, name);
        return entry ? entry : find(pending_, name);
    }

    void commit() {
        // Moving the nodes over cannot fail half-way.
        for (const auto& [name, entry] : pending_) committed_.erase(name);
        committed_.merge(pending_);
    }
    void rollback() { pending_.clear(); }

    std::vector<Record*> committed() const {
        std::vector<Record*> entries;
        for (const auto& [name, entry] : committed_) entries.push_back(entry);
        return entries;
    }

private:
    using Map = std::map<S_Symbol, Record*>;

    static Record* find(const Map& map, S_Symbol name) {
        const auto found = map.find(name);
        return found == map.end() ? nullptr : found->second;
    }

    Map committed_;
    Map pending_;
    std::vector<Map> blocks_;
};

}  // namespace murvo
