// The names of one kind that a namespace holds, block by block.
#pragma once

#include <cassert>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/murvo_symbol.h"

namespace murvo {

/// How far a lookup reaches.
enum class Climb {
    Members = -1,  ///< The namespace's own level, whatever blocks are open.
    Block = 0,     ///< The innermost open block.
    Outward = 1,   ///< Every open block from the innermost, then the enclosing namespaces.
};

/// A stack of blocks of names that owns none of its entries. What is added at the outermost level stays
/// pending until it is committed or rolled back: this is how a failed compile leaves no name behind.
///
/// The open blocks are held as one map from each name to its entry in the innermost block that has it, and
/// each block keeps what its names hide in the blocks around it, to give that back when it closes. So a
/// lookup costs the same however many blocks are open, as in an `else if` ladder, where each branch is a
/// block inside the one before it. What the blocks hold is given back when the last closes, since a file's
/// namespace is kept for as long as the engine runs.
template <class Record>
class Murvo_Scope {
public:
    void push() {
        if (!blocks_) blocks_ = std::make_unique<Blocks>();
        blocks_->hidden.emplace_back();
    }
    void pop() {
        assert(blocks_);
        for (const Hidden& hidden : blocks_->hidden.back()) {
            if (hidden.outer) {
                blocks_->innermost[hidden.name] = *hidden.outer;
            } else {
                blocks_->innermost.erase(hidden.name);
            }
        }
        blocks_->hidden.pop_back();
        if (blocks_->hidden.empty()) blocks_.reset();
    }

    void add(S_Symbol name, Record* entry) {
        if (!blocks_) {
            pending_[name] = entry;
            return;
        }
        std::vector<Hidden>& block = blocks_->hidden.back();
        const Innermost added{blocks_->hidden.size(), entry};
        const auto [found, first] = blocks_->innermost.try_emplace(name, added);
        if (first) {
            block.push_back({name, std::nullopt});
        } else if (found->second.depth == added.depth) {
            found->second.entry = entry;
        } else {
            block.push_back({name, found->second});
            found->second = added;
        }
    }
    void add(std::string_view name, Record* entry) { add(insert_symbol(name), entry); }

    Record* lookup(S_Symbol name, Climb climb) const {
        if (climb != Climb::Members && blocks_) {
            const auto found = blocks_->innermost.find(name);
            const Innermost* innermost = found == blocks_->innermost.end() ? nullptr : &found->second;
            if (climb == Climb::Block) {
                return innermost && innermost->depth == blocks_->hidden.size() ? innermost->entry : nullptr;
            }
            if (innermost) return innermost->entry;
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

    /// A name's entry in an open block, which counts from 1 at the outermost.
    struct Innermost {
        size_t depth;
        Record* entry;
    };
    /// A name that a block holds, and the entry of an outer block that it hides, if any.
    struct Hidden {
        S_Symbol name;
        std::optional<Innermost> outer;
    };
    /// The open blocks: the entry of each name in the innermost that holds it, and for each block, outermost
    /// first, what its names hide.
    struct Blocks {
        std::unordered_map<S_Symbol, Innermost> innermost;
        std::vector<std::vector<Hidden>> hidden;
    };

    static Record* find(const Map& map, S_Symbol name) {
        const auto found = map.find(name);
        return found == map.end() ? nullptr : found->second;
    }

    Map committed_;
    Map pending_;
    /// Null while no block is open.
    std::unique_ptr<Blocks> blocks_;
};

}  // namespace murvo
